#pragma once

#include <string>
#include <string_view>

namespace qelm::viewer {

// The generated pages' file names in the system folder.
inline constexpr const char* kPriceTableFile = "tp.html";
inline constexpr const char* kMaterialsFile = "tm.html";
inline constexpr const char* kSearchFile = "sm.html";

// Line end inside the pages and after them.
inline constexpr std::string_view kCrLf = "\r\n";

// Writes a whole page: the text in the Windows Latin code page followed by one
// CR LF. The bytes go to a temporary file beside the page that is then renamed
// over it, so the page is either the old one or the complete new one. Throws
// ViewerError naming the file when it cannot be written.
void writePageFile(const std::string& path, std::string_view text);

} // namespace qelm::viewer
