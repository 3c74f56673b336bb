/*
 * Converts UTF-8 text to Windows-1252 bytes. Runs of ASCII bytes are copied as they stand. Any
 * other sequence is decoded to one code point and mapped to its single code-page byte, or to '?'
 * when the page lacks it or the bytes are malformed.
 */
#include <viewer/windows1252.h>

#include <array>
#include <cstdint>

namespace qelm::viewer {

namespace {

// Code points of the bytes 0x80 to 0x9F; 0 where the code page has no character.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Code points below 0x80 and from 0xA0 to 0xFF are their own byte. The rest are looked up among
// the 0x80–0x9F slots, so U+20AC is found at index 0 and gives 0x80. The C1 controls U+0080–U+009F
// match no table entry and give '?'.
char encode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c && c != 0)
            return static_cast<char>(0x80 + i);
    return '?';
}

// Decodes one UTF-8 sequence at s[i]; false (and one byte) when it is malformed.
bool decode(std::string_view s, std::size_t& i, char32_t& c) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = byte(i);
    // The lead byte fixes the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is 0xE, so 3; 0xF0 >>
    // 3 is 0x1E, so 4. Continuation bytes and 0xF8 and above give 0.
    std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A bad lead byte or a sequence cut off by the end consumes only one byte, so decoding resumes
    // at the next byte.
    if (n == 0 || i + n > s.size()) {
        ++i;
        return false;
    }
    char32_t value = n == 1 ? lead : n == 2 ? (lead & 0x1F) : n == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        // Each continuation byte adds six bits. For "é" = C3 A9, the value starts at 0x03 and
        // becomes (0x03 << 6) | 0x29 = 0xE9.
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, such as C0 80, which would decode to 0 although 0 needs only one
    // byte.
    if (value < kMinimum[n]) {
        ++i;
        return false;
    }
    i += n;
    c = value;
    return true;
}

} // namespace

void appendWindows1252(std::string& out, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        // Pages are mostly ASCII: copy such runs whole.
        std::size_t run = i;
        while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80)
            ++run;
        out.append(utf8.data() + i, run - i);
        i = run;
        if (i < utf8.size()) {
            char32_t c = 0;
            // A failed decode has advanced one byte, so each malformed byte yields one '?'.
            out += decode(utf8, i, c) ? encode(c) : '?';
        }
    }
}

std::string toWindows1252(std::string_view utf8) {
    std::string out;
    // Every output byte consumes at least one input byte, so the input size is enough.
    out.reserve(utf8.size());
    appendWindows1252(out, utf8);
    return out;
}

} // namespace qelm::viewer
