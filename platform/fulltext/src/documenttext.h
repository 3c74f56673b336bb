#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qelm::fulltext {

// The text of a document file, page by page: a PDF through poppler, a text file (.txt)
// or an HTML page (.htm, .html) as one page. failure says why there is none.
struct DocumentText {
    bool read = false;
    std::vector<std::string> pages;
    std::string failure;
};

DocumentText documentText(const std::filesystem::path& file);

} // namespace qelm::fulltext
