#include <text/utf8.h>
#include <text/windows1252.h>

#include <array>

namespace qelm::text {

namespace {

// Characters of the bytes 0x80 to 0x9F; 0 where the code page has none.
// Every other byte stands for the code point of its own value.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char byteFor(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

void appendWindows1252(std::string& out, std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        // Pages are mostly ASCII: such runs are copied whole.
        std::size_t run = at;
        while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80)
            ++run;
        out.append(utf8.data() + at, run - at);
        at = run;
        if (at < utf8.size())
            out += byteFor(nextCharacter(utf8, at));
    }
}

std::string toWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    appendWindows1252(out, utf8);
    return out;
}

std::string fromWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x80 || value >= 0xA0) {
            appendUtf8(out, value);
        } else {
            const char32_t c = kHighControls[value - 0x80];
            appendUtf8(out, c != 0 ? c : kReplacementCharacter);
        }
    }
    return out;
}

} // namespace qelm::text
