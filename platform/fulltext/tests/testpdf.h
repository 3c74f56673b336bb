#pragma once

#include <string>
#include <vector>

namespace qelm::fulltext::test {

// A PDF of one page per text, each a line of Helvetica in WinAnsiEncoding, so that
// Portuguese accents are real characters to a text extractor. Texts are UTF-8.
std::string makeTestPdf(const std::vector<std::string>& pages);

} // namespace qelm::fulltext::test
