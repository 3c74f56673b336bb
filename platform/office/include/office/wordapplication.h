#pragma once

#include <office/officeapplication.h>
#include <office/officedocument.h>

#include <memory>
#include <string>

namespace qelm::office {

class WordApplication;

// A document open in the word processor.
class WordDocument final : public OfficeDocument {
public:
    WordDocument(std::weak_ptr<OfficeSession> session, int number, std::string path)
        : OfficeDocument(std::move(session), number, std::move(path)) {}

    // Prints to the application's ActivePrinter as the job "Microsoft Word - " + Name().
    void PrintOut();
    // SaveChanges is accepted as given; nothing here is ever changed, so nothing is saved.
    void Close(int saveChanges = 0);
};

// The word processor's collection of open documents.
class WordDocuments final {
public:
    explicit WordDocuments(WordApplication& application) : m_application(application) {}

    // Opens FileName; the new document becomes the active one.
    std::shared_ptr<WordDocument> Open(const std::string& fileName);
    int Count();

private:
    WordApplication& m_application;
};

// The word processor's application object.
class WordApplication final : public OfficeApplication {
public:
    explicit WordApplication(const ApplicationOptions& options = {}) : OfficeApplication(options) {}

    const std::string& ActivePrinter() { return session().activePrinter(); }
    void setActivePrinter(const std::string& printer) { session().setActivePrinter(printer); }
    WordDocuments& Documents() { return m_documentsCollection; }
    // The document opened last and still open; error 4248 when there is none.
    std::shared_ptr<WordDocument> ActiveDocument();

private:
    friend class WordDocuments;

    DocumentList<WordDocument> m_documents;
    WordDocuments m_documentsCollection{*this};
};

} // namespace qelm::office
