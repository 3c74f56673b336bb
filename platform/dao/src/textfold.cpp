/*
 * Decodes and encodes UTF-8 one character at a time and lowers letter case, so that text can be
 * compared without regard to case. A string can be folded by walking it with nextChar, passing
 * each character through foldCase and rebuilding it with appendUtf8. asciiLower and isAscii work
 * byte by byte and leave every byte at or above 0x80 untouched, so multibyte characters pass
 * through unchanged. No state is shared, and each function depends only on its arguments.
 */
#include "textfold.h"

namespace qelm::dao::detail {

// The lead byte's high bits give the number of continuation bytes: 0xxxxxxx none, 110xxxxx one,
// 1110xxxx two, 11110xxx three. A lone continuation byte or a byte of 0xF8 and above counts as
// none. The precondition is at < text.size().
char32_t nextChar(std::string_view text, std::size_t& at) {
    auto lead = static_cast<unsigned char>(text[at]);
    std::size_t extra = lead < 0x80             ? 0
                        : (lead & 0xE0) == 0xC0 ? 1
                        : (lead & 0xF0) == 0xE0 ? 2
                        : (lead & 0xF8) == 0xF0 ? 3
                                                : 0;
    // ASCII, a stray byte, or a sequence cut short by the end: one byte.
    if (extra == 0 || at + extra >= text.size()) {
        ++at;
        return lead;
    }
    // 0x3F >> extra keeps the lead's payload bits: 5, 4 or 3 of them. Example: bytes C3 A7 give
    // extra 1 and c = 0x03, then (0x03 << 6) | 0x27 = 0xE7, and at moves forward by 2.
    char32_t c = lead & (0x3F >> extra);
    for (std::size_t i = 1; i <= extra; ++i) {
        auto next = static_cast<unsigned char>(text[at + i]);
        // A byte without the 10 prefix ends the sequence early. Only the lead is consumed, so that
        // byte is read on its own by the next call.
        if ((next & 0xC0) != 0x80) {
            ++at;
            return lead;
        }
        c = (c << 6) | (next & 0x3F);
    }
    at += extra + 1;
    return c;
}

// Writes 1 byte below 0x80, 2 below 0x800, 3 below 0x10000 and 4 otherwise. For example, 0xE7
// becomes C3 A7.
void appendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t foldCase(char32_t c) {
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    // In this Latin-1 range each upper-case letter sits 32 below its lower-case form. 0xD7 lies
    // inside the range but is returned as it is.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        // Pairs of upper and lower case; the odd-started runs and the letters
        // whose other case lies outside the block are the exceptions.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        if (c == 0x178)
            return 0xFF;
        // In these two runs the odd code is upper case, so 0x139 becomes 0x13A. Elsewhere in the
        // block the even code is upper case, so 0x100 becomes 0x101, and an odd code comes back
        // unchanged.
        bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpper)
            return (c & 1) ? c + 1 : c;
        return (c & 1) ? c : c + 1;
    }
    if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 32;
    // This Cyrillic run folds to the codes 80 above it. The run from 0x410 to 0x42F folds by 32,
    // as the Greek capitals do.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return lower;
}

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace qelm::dao::detail
