#pragma once

#include <string>
#include <string_view>

namespace qelm::server {

// Text for the server's own pages: & < > " ' written as character references,
// so a catalogue text can stand in an element or in a quoted attribute.
std::string escapeHtml(std::string_view text);

} // namespace qelm::server
