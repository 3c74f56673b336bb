#pragma once

// ConvertDocument: one Word document, Excel workbook or drawing to a PDF at a
// target path, through the PDF printer's output folder, in at most two
// attempts. It works on a conversion context: the applications and a status
// line. It waits for what the printer does (the job's log, then its whole
// PDF) and for nothing else; whatever the outcome, it leaves nothing of its
// job in the printer's folder.

#include "applications.h"

#include <chrono>
#include <string>

namespace qelm::kestrin {

class ConversionContext {
public:
    virtual Applications& applications() = 0;
    virtual void showStatus(const std::string& text) = 0;

protected:
    ~ConversionContext() = default;
};

// The names and places of one conversion, from the source path.
struct ConversionNames {
    std::string name;      // the file name
    std::string kind;      // its last three characters, upper-cased
    std::string pdfName;   // as the PDF printer names the job's PDF
    std::string logName;   // and its log
    std::string outFolder; // the PDF printer's folder, ending in the separator
};

// The folder of the installed Acrobat programs as registered, or the empty text.
std::string GetAcrobatPath();
// "PDF Output" beside the registered Acrobat folder, ending in the separator
// (relative to the current folder when none is registered).
std::string pdfOutputFolder();

// Error 5 for a file name shorter than three characters.
ConversionNames conversionNames(const std::string& source);
// The same names in a printer folder already known (no registry read).
ConversionNames conversionNames(const std::string& source, const std::string& outFolder);
DocumentKind kindOf(const std::string& kind);

class DocumentConverter final {
public:
    // logWait bounds the wait for a printed job's log; the PDF, once the log
    // is there (or the drawing published), is waited for at most as long, and
    // no longer than a second.
    DocumentConverter(ConversionContext& context, std::chrono::milliseconds logWait)
        : m_context(context), m_logWait(logWait) {}

    // True when the PDF was made and is complete at target. A lost office
    // application is replaced once per call; a later error of the same call,
    // and an error before the first attempt, go to the caller.
    bool ConvertDocument(const std::string& source, const std::string& target);
    // The same, with the names computed beforehand (conversionNames).
    bool convert(const ConversionNames& names, const std::string& source, const std::string& target);

private:
    bool attempts(const ConversionNames& names, const std::string& source, const std::string& target);
    // One attempt: true on success, false when no complete PDF came.
    bool attempt(const std::string& source, const ConversionNames& names, const std::string& target);
    void copyToTarget(const std::string& pdf, const std::string& target);

    ConversionContext& m_context;
    std::chrono::milliseconds m_logWait;
};

} // namespace qelm::kestrin
