#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qelm::fulltext {

struct PdfText {
    // The text of each page, in the order its content draws it (UTF-8); none for a file
    // poppler cannot open (damaged, not a PDF, locked by a password) or one not read in time.
    std::optional<std::vector<std::string>> pages;
    bool timedOut = false;
};

// Each call opens its own poppler document: calls on several threads at once are safe.
// The deadline is looked at after each page (poppler cannot be stopped inside one), so
// a document whose pages are slow to read is given up after the page that passes it.
PdfText pdfPageTexts(const std::string& bytes, std::chrono::steady_clock::time_point deadline);

} // namespace qelm::fulltext
