#pragma once

// Small helpers for reading the values of HTTP header fields.

#include <string_view>

namespace qelm::server {

// A header value without the blanks and tabs around it.
inline std::string_view trimmedFieldValue(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace qelm::server
