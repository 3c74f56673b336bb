/*
 * Forwards document calls to the shared office session. Opening asks the worker for a document
 * number and registers a WordDocument under it, printing passes that number with a job title built
 * from the document's name, and closing drops it.
 */
#include <office/wordapplication.h>

#include <office/officeerror.h>

namespace qelm::office {

void WordDocument::PrintOut() {
    OfficeSession& owner = session();
    // The title is a fixed prefix plus Name(); the tests show the PDF and log named after it with
    // the extension replaced.
    owner.print(number(), "Microsoft Word - " + Name(), owner.activePrinter());
}

// The argument is ignored.
void WordDocument::Close(int) {
    closeDocument();
}

std::shared_ptr<WordDocument> WordDocuments::Open(const std::string& fileName) {
    OfficeSession& session = m_application.session();
    const int number = session.worker().open(fileName);
    return m_application.m_documents.add(
        std::make_shared<WordDocument>(m_application.sharedSession(), number, fileName));
}

int WordDocuments::Count() {
    return m_application.m_documents.count();
}

std::shared_ptr<WordDocument> WordApplication::ActiveDocument() {
    checkAvailable();
    std::shared_ptr<WordDocument> document = m_documents.active();
    if (!document)
        throw OfficeError(kNoDocumentOpen, kNoDocumentOpenText);
    return document;
}

} // namespace qelm::office
