/*
 * Carries the drawing program's document calls to the session's worker. PublishToPDF checks the
 * target's folder, has the worker write the PDF into a staged file using the document's PDF
 * settings, and then commits it. OpenDocument adds each new document to the application's list,
 * whose last open entry is the active document.
 */
#include <office/drawapplication.h>

#include <office/officeerror.h>

#include "stagedfile.h"

#include <filesystem>

namespace qelm::office {

PdfSettings& DrawDocument::PDFSettings() {
    // Called only for its checks: a closed document or a released application raises its error
    // before the settings are handed out.
    session();
    return m_settings;
}

void DrawDocument::PublishToPDF(const std::string& fileName) {
    OfficeSession& owner = session();
    std::error_code error;
    // A failing absolute() leaves error set and is reported as a missing folder.
    const std::filesystem::path target = std::filesystem::absolute(fileName, error);
    if (error || !std::filesystem::is_directory(target.parent_path(), error))
        throw OfficeError(kApplicationError, "Could not write the PDF " + fileName, "its folder does not exist");
    StagedFile staged(target);
    if (staged.path().empty())
        throw OfficeError(kApplicationError, "Could not write the PDF " + fileName, "its folder is not writable");
    owner.worker().saveAsPdf(number(), staged.path().string(), m_settings.exportOptions());
    if (!staged.commit())
        throw OfficeError(kApplicationError, "Could not write the PDF " + fileName);
}

std::shared_ptr<DrawDocument> DrawApplication::OpenDocument(const std::string& fileName) {
    const int number = session().worker().open(fileName);
    return m_documents.add(std::make_shared<DrawDocument>(sharedSession(), number, fileName));
}

std::shared_ptr<DrawDocument> DrawApplication::ActiveDocument() {
    checkAvailable();
    std::shared_ptr<DrawDocument> document = m_documents.active();
    if (!document)
        throw OfficeError(kNoDocumentOpen, kNoDocumentOpenText);
    return document;
}

} // namespace qelm::office
