#pragma once

#include <string>
#include <string_view>

namespace qelm::viewer {

// UTF-8 text in the Windows Latin code page, one byte a character, as the page
// files are written. A character the code page lacks, or a byte that is not
// valid UTF-8, becomes "?".
std::string toWindows1252(std::string_view utf8);
// The same, appended to out.
void appendWindows1252(std::string& out, std::string_view utf8);

} // namespace qelm::viewer
