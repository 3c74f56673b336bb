#pragma once

#include <office/officeapplication.h>
#include <office/officedocument.h>
#include <office/pdfsettings.h>

#include <memory>
#include <string>

namespace qelm::office {

// A drawing open in the drawing program (CorelDRAW files come in through LibreOffice's import).
class DrawDocument final : public OfficeDocument {
public:
    DrawDocument(std::weak_ptr<OfficeSession> session, int number, std::string path)
        : OfficeDocument(std::move(session), number, std::move(path)) {}

    PdfSettings& PDFSettings();
    // Writes the drawing as PDF to FileName, replacing it; the file appears only when whole.
    void PublishToPDF(const std::string& fileName);
    void Close() { closeDocument(); }

private:
    PdfSettings m_settings;
};

// The drawing program's application object. Drawings stay open until closed
// or until the application ends.
class DrawApplication final : public OfficeApplication {
public:
    explicit DrawApplication(const ApplicationOptions& options = {}) : OfficeApplication(options) {}

    // Opens the drawing FileName; it becomes the active document.
    std::shared_ptr<DrawDocument> OpenDocument(const std::string& fileName);
    // The drawing opened last and still open; error 4248 when there is none.
    std::shared_ptr<DrawDocument> ActiveDocument();
    int DocumentCount() { return m_documents.count(); }

private:
    DocumentList<DrawDocument> m_documents;
};

} // namespace qelm::office
