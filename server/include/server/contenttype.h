#pragma once

#include <string_view>

namespace qelm::server {

// The Content-Type of a CD file, by its extension (case does not matter).
// The CD's pages declare ISO-8859-1; its movies are HTML documents in UTF-8
// whatever their extension; anything unknown is sent as bytes to save.
std::string_view contentTypeOf(std::string_view fileName);

} // namespace qelm::server
