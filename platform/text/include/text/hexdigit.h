#pragma once

// Hexadecimal digits as identities, escapes and dumps write them.

namespace qelm::text {

// 0 to 15 for 0-9, a-f and A-F; -1 for any other byte. Usable in constant
// expressions, so identities written in the code are checked when it compiles.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace qelm::text
