#pragma once

#include <chrono>
#include <cstddef>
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

// How much one document may cost: larger files and documents that take longer to read
// are left out.
struct DocumentLimits {
    std::size_t maxBytes = std::size_t{256} << 20;
    std::chrono::milliseconds maxTime = std::chrono::seconds(60);
};

// The document relative (below arvore, see readDocumentBytes).
DocumentText documentText(const std::filesystem::path& arvore, const std::string& relative,
                          const DocumentLimits& limits);

} // namespace qelm::fulltext
