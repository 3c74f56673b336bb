#include <qelmcat/text.h>

#include <text/utf8.h>

#include <cstdint>

namespace qelm::qelmcat {

bool isValidUtf8(std::string_view text) {
    return text.find('\0') == std::string_view::npos && text::isWellFormedUtf8(text);
}

std::string toUtf16BigEndian(std::string_view utf8) {
    std::string result = "\xFE\xFF";
    auto unit = [&](std::uint32_t u) {
        result += static_cast<char>(u >> 8);
        result += static_cast<char>(u & 0xFF);
    };
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t c = text::nextCharacter(utf8, pos);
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
