#pragma once

#include <string>
#include <string_view>

namespace qelm::qelmcat {

// Text a catalogue cell may hold: well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF) without NUL characters.
bool isValidUtf8(std::string_view text);

// UTF-8 to UTF-16BE with its byte order mark, for PDF text strings outside page content; a byte
// that is not UTF-8 becomes U+FFFD.
std::string toUtf16BigEndian(std::string_view utf8);

} // namespace qelm::qelmcat
