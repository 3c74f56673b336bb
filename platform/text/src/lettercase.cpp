#include <text/lettercase.h>
#include <text/utf8.h>

namespace qelm::text {

namespace {

// Latin Extended-A pairs each capital with the small letter after it; in the
// two runs below the pairs start on an odd code point instead.
bool capitalIsOdd(char32_t c) {
    return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
}

// Letters of Latin Extended-A with no other case in the block (İ ı ĸ ŉ ſ, and
// Ÿ, whose small letter is ÿ in Latin-1).
bool latinExtendedWithoutPair(char32_t c) {
    return c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x178 || c == 0x17F;
}

template <typename Map> std::string mapLetters(std::string_view utf8, Map map) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t start = at;
        const char32_t c = nextCharacter(utf8, at);
        const char32_t mapped = map(c);
        if (mapped == c)
            out.append(utf8.substr(start, at - start)); // bad bytes too stay as they were
        else
            appendUtf8(out, mapped);
    }
    return out;
}

} // namespace

char asciiLowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char asciiUpperCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string asciiLowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = asciiLowerCase(c);
    return out;
}

std::string asciiUpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = asciiUpperCase(c);
    return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLowerCase(a[i]) != asciiLowerCase(b[i]))
            return false;
    return true;
}

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

char32_t lowerCase(char32_t c) {
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        if (latinExtendedWithoutPair(c))
            return c;
        const bool capital = capitalIsOdd(c) == ((c & 1) != 0);
        return capital ? c + 1 : c;
    }
    if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

char32_t upperCase(char32_t c) {
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? c - 32 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        if (latinExtendedWithoutPair(c))
            return c;
        const bool capital = capitalIsOdd(c) == ((c & 1) != 0);
        return capital ? c : c - 1;
    }
    // Final sigma (U+03C2) has no capital of its own.
    if ((c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}

std::string lowerCase(std::string_view utf8) {
    return mapLetters(utf8, [](char32_t c) { return lowerCase(c); });
}

std::string upperCase(std::string_view utf8) {
    return mapLetters(utf8, [](char32_t c) { return upperCase(c); });
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Through the mapped texts, so two different bad bytes stay different.
    return lowerCase(a) == lowerCase(b);
}

} // namespace qelm::text
