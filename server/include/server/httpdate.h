#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace qelm::server {

// "Sun, 06 Nov 1994 08:49:37 GMT", the form every answer's dates take.
std::string formatHttpDate(std::time_t time);

// A date of a request header in any of the three forms clients send
// (the one above, "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994");
// nullopt when it is none of them.
std::optional<std::time_t> parseHttpDate(std::string_view text);

// "[10/Oct/2000:13:55:36 -0700]" in local time, as the common log format writes it.
std::string formatLogDate(std::time_t time);

} // namespace qelm::server
