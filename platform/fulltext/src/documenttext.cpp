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

DocumentText documentText(const std::filesystem::path& file) {
    const std::string extension = text::asciiLowerCase(file.extension().string());
    const bool pdf = extension == ".pdf";
    const bool html = extension == ".htm" || extension == ".html";
    if (!pdf && !html && extension != ".txt")
        return notIndexable("not a PDF, text or HTML document");
    DocumentBytes bytes = readDocumentBytes(file);
    if (!bytes.bytes)
        return notIndexable(bytes.failure);
    if (html)
        return onePage(htmlText(*bytes.bytes));
    if (!pdf)
        return onePage(decodeText(*bytes.bytes));
    std::optional<std::vector<std::string>> pages = pdfPageTexts(*bytes.bytes);
    if (!pages)
        return notIndexable("damaged or locked PDF");
    DocumentText result;
    result.read = true;
    result.pages = std::move(*pages);
    return result;
}

} // namespace qelm::fulltext
