#pragma once

// The three office applications a conversion drives (the window's objWord,
// objExcel and objCorel), behind the few operations ConvertDocument makes of
// them. Failures are thrown with their automation numbers (errors.h); 462
// means the application's server is gone.

#include <string>

namespace qelm::kestrin {

// What a document is, by the last three letters of its path.
enum class DocumentKind { Word, Excel, Drawing, Other };

class Applications {
public:
    virtual ~Applications() = default;

    // PrepareApplications: fresh, hidden word processor, spreadsheet and
    // drawing program, the word processor printing to the PDF printer. Each
    // replaces the object held before.
    virtual void prepare() = 0;
    // After a lost server: a fresh object, set up as prepare() does, for this kind only.
    virtual void renew(DocumentKind kind) = 0;
    // Sets the three to nothing.
    virtual void release() = 0;

    // Opens the document, prints it to the PDF printer and closes it without saving.
    virtual void printWord(const std::string& source) = 0;
    virtual void printExcel(const std::string& source) = 0;
    // Opens the drawing and publishes it, whole, as the PDF pdfFile; the drawing stays open.
    virtual void publishDrawing(const std::string& source, const std::string& pdfFile) = 0;
};

} // namespace qelm::kestrin
