#pragma once

#include <string>
#include <string_view>

namespace qelm::server {

// Whether an Accept-Encoding header takes gzip: "gzip" (or "x-gzip", or "*")
// listed without "q=0".
bool acceptsGzip(std::string_view acceptEncoding);

// The bytes in the gzip format; throws std::runtime_error when zlib fails.
std::string gzipCompress(std::string_view bytes);

} // namespace qelm::server
