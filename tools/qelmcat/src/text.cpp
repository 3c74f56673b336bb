#include <qelmcat/text.h>

#include <array>
#include <cstdint>
#include <vector>

namespace qelm::qelmcat {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one character at text[pos], advancing pos; kInvalid for a malformed sequence.
char32_t decode(std::string_view text, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    if (extra < 0 || (extra > 0 && pos + static_cast<std::size_t>(extra) >= text.size())) {
        ++pos;
        return kInvalid;
    }
    char32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        unsigned char next = byte(pos + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kInvalid;
        }
        value = (value << 6) | (next & 0x3F);
    }
    pos += static_cast<std::size_t>(extra) + 1;
    static constexpr std::array<char32_t, 4> kSmallest = {0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[static_cast<std::size_t>(extra)] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kInvalid;
    return value;
}

// Windows-1252 bytes 0x80-0x9F and the characters they stand for.
constexpr std::array<std::pair<char32_t, unsigned char>, 27> kWinAnsiHigh = {{
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86}, {0x2021, 0x87},
    {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91},
    {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98},
    {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
}};

char winAnsiByte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (auto [unicode, byte] : kWinAnsiHigh)
        if (unicode == c)
            return static_cast<char>(byte);
    return '?';
}

} // namespace

bool isValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = decode(text, pos);
        if (c == kInvalid || c == 0)
            return false;
    }
    return true;
}

std::string toWinAnsi(std::string_view utf8) {
    std::string result;
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = decode(utf8, pos);
        result += c == kInvalid ? '?' : winAnsiByte(c);
    }
    return result;
}

std::string toUtf16BigEndian(std::string_view utf8) {
    std::string result = "\xFE\xFF";
    auto unit = [&](std::uint32_t u) {
        result += static_cast<char>(u >> 8);
        result += static_cast<char>(u & 0xFF);
    };
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = decode(utf8, pos);
        if (c == kInvalid)
            c = 0xFFFD;
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return result;
}

} // namespace qelm::qelmcat
