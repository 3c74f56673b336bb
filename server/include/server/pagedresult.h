#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qelm::server {

// A generated page of many rows (a materials search for "a" on a large
// catalogue lists a hundred thousand, tens of megabytes a browser takes most
// of a minute to show) is sent in parts of kRowsPerPart rows: the page's own
// text up to its first row, the rows of the part, the end of the table, a line
// with the total and links to the previous and next parts, and the rest of the
// page. The rows, their order and their text are the viewer's; only the web
// page is cut. The part is named by a last parameter "parte=N" of the address,
// which the server takes off before the viewer's handlers read it.
inline constexpr std::int64_t kRowsPerPart = 500;

struct WebPart {
    std::string target;    // the address without "parte=N"
    std::int64_t part = 1; // from 1; anything that is not a number in range reads as 1
};

WebPart webPartOf(std::string_view target);

// The part of a generated page (Windows-1252 bytes) for the address (without
// "parte"); the page as it is when it has at most kRowsPerPart rows. A part past
// the last is the last.
std::string pageOfRows(std::string page, std::string_view address, std::int64_t part);

} // namespace qelm::server
