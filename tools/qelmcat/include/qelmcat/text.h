#pragma once

#include <string>
#include <string_view>

namespace qelm::qelmcat {

// Text a catalogue cell may hold: well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF) without NUL characters.
bool isValidUtf8(std::string_view text);

} // namespace qelm::qelmcat
