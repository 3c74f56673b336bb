#pragma once

// ConvertDocument: one Word document, Excel workbook or drawing to a PDF at a
// target path, through the PDF printer's output folder, in at most two
// attempts. It works on a conversion context: the applications, a status
// line, and timed waits that run the window's events.

#include "applications.h"

#include <chrono>
#include <string>

namespace qelm::kestrin {

class ConversionContext {
public:
    virtual Applications& applications() = 0;
    virtual void showStatus(const std::string& text) = 0;
    // Inkey(seconds, true).
    virtual void wait(double seconds) = 0;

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
DocumentKind kindOf(const std::string& kind);

class DocumentConverter final {
public:
    DocumentConverter(ConversionContext& context, std::chrono::milliseconds logWait)
        : m_context(context), m_logWait(logWait) {}

    // True when the PDF was made and is complete at target. A lost office
    // application is replaced once per call; a later error of the same call,
    // and an error before the first attempt, go to the caller.
    bool ConvertDocument(const std::string& source, const std::string& target);

private:
    // One attempt: true on success, false when no complete PDF came.
    bool attempt(const std::string& source, const ConversionNames& names, const std::string& target);
    bool waitForLog(const std::string& log);
    void copyToTarget(const std::string& pdf, const std::string& target);

    ConversionContext& m_context;
    std::chrono::milliseconds m_logWait;
};

} // namespace qelm::kestrin
