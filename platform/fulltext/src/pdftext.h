#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qelm::fulltext {

// The text of each page of a PDF document, in the order its content draws it (UTF-8).
// None for a file poppler cannot open (damaged, not a PDF, locked by a password).
// Each call opens its own poppler document: calls on several threads at once are safe.
std::optional<std::vector<std::string>> pdfPageTexts(const std::string& bytes);

} // namespace qelm::fulltext
