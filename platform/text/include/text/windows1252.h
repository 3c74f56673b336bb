#pragma once

// The Windows Latin code page, one byte a character: the page files are
// written in it and the CD's own pages come in it.

#include <string>
#include <string_view>

namespace qelm::text {

// UTF-8 as Windows-1252. A character the code page lacks becomes "?": the
// C1 controls U+0080 to U+009F, every character outside the code page, and the
// U+FFFD that a byte which is not UTF-8 reads as (see utf8.h).
std::string toWindows1252(std::string_view utf8);
// The same, appended to out.
void appendWindows1252(std::string& out, std::string_view utf8);

// Windows-1252 as UTF-8. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+FFFD.
std::string fromWindows1252(std::string_view bytes);

} // namespace qelm::text
