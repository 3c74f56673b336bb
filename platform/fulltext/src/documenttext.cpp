/*
 * Turns a document file into page texts. The extension, in ASCII lower case, picks the reader, and
 * the bytes come from readDocumentBytes within the size limit. HTML and plain text become one page
 * each, and a PDF goes through pdfPageTexts against a deadline.
 */
#include "documenttext.h"

#include "documentbytes.h"
#include "pdftext.h"
#include "plaintext.h"

#include <text/lettercase.h>

namespace qelm::fulltext {

namespace {

DocumentText notIndexable(std::string reason) {
    DocumentText result;
    result.failure = std::move(reason);
    return result;
}

DocumentText onePage(std::string text) {
    DocumentText result;
    result.read = true;
    result.pages.push_back(std::move(text));
    return result;
}

} // namespace

DocumentText documentText(const std::filesystem::path& arvore, const std::string& relative,
                          const DocumentLimits& limits) {
    // The deadline is set before the file is read, so the time spent reading the bytes comes out
    // of the PDF's allowance.
    const auto deadline = std::chrono::steady_clock::now() + limits.maxTime;
    const std::string extension = text::asciiLowerCase(std::filesystem::path(relative).extension().string());
    const bool pdf = extension == ".pdf";
    const bool html = extension == ".htm" || extension == ".html";
    // Any other extension, or none, is refused before the file is opened.
    if (!pdf && !html && extension != ".txt")
        return notIndexable("not a PDF, text or HTML document");
    DocumentBytes bytes = readDocumentBytes(arvore, relative, limits.maxBytes);
    if (!bytes.bytes)
        return notIndexable(bytes.failure);
    if (html)
        return onePage(htmlText(*bytes.bytes));
    if (!pdf)
        return onePage(decodeText(*bytes.bytes));
    PdfText read = pdfPageTexts(*bytes.bytes, deadline);
    // A timeout is reported before the missing pages are looked at, so a slow PDF is not reported
    // as damaged; the message gives maxTime in milliseconds.
    if (read.timedOut)
        return notIndexable("reading it took longer than the limit of " + std::to_string(limits.maxTime.count()) +
                            " ms");
    if (!read.pages)
        return notIndexable("damaged or locked PDF");
    DocumentText result;
    result.read = true;
    result.pages = std::move(*read.pages);
    return result;
}

} // namespace qelm::fulltext
