#pragma once

#include <string>
#include <string_view>

namespace qelm::fulltext {

// A text file's bytes as UTF-8: UTF-8 when they are (a byte order mark dropped), else
// Windows-1252, the code page of the CD's older text and pages.
std::string decodeText(std::string_view bytes);

// The text an HTML page shows: without tags, comments, scripts and styles, its character
// references decoded; a tag that breaks a line (anything but the inline ones) reads as a
// blank. The bytes are decoded as decodeText does.
std::string htmlText(std::string_view bytes);

} // namespace qelm::fulltext
