#pragma once

#include <string>
#include <string_view>

namespace qelm::server {

// Text for the server's own pages: & < > " ' written as character references,
// so a catalogue text can stand in an element or in a quoted attribute.
std::string escapeHtml(std::string_view text);

// Bytes of ISO-8859-1 (the CD's own pages) as UTF-8.
std::string latin1ToUtf8(std::string_view bytes);

} // namespace qelm::server
