#pragma once

#include <text/hexdigit.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qelm::com {

// A COM identity (CLSID, IID, LIBID).
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    // Reads "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", braces optional, any letter case.
    // Usable in constant expressions: `static constexpr Guid iid = Guid::parse("{...}").value();`
    // makes a malformed identity a compile error.
    static constexpr std::optional<Guid> parse(std::string_view text);
    // Writes the registry form: braces, upper-case hexadecimal.
    std::string toString() const;

    bool operator==(const Guid&) const = default;

private:
    static constexpr bool readHex(std::string_view text, std::size_t& pos, int digits, std::uint64_t& value);
};

constexpr bool Guid::readHex(std::string_view text, std::size_t& pos, int digits, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i, ++pos) {
        int digit = pos < text.size() ? qelm::text::hexDigitValue(text[pos]) : -1;
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    return true;
}

constexpr std::optional<Guid> Guid::parse(std::string_view text) {
    if (!text.empty() && text.front() == '{') {
        if (text.size() < 2 || text.back() != '}')
            return std::nullopt;
        text = text.substr(1, text.size() - 2);
    }
    // 8-4-4-4-12 digits; the dashes stand at fixed places.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;

    Guid guid;
    std::size_t pos = 0;
    std::uint64_t value = 0;
    if (!readHex(text, pos, 8, value))
        return std::nullopt;
    guid.data1 = static_cast<std::uint32_t>(value);
    ++pos;
    if (!readHex(text, pos, 4, value))
        return std::nullopt;
    guid.data2 = static_cast<std::uint16_t>(value);
    ++pos;
    if (!readHex(text, pos, 4, value))
        return std::nullopt;
    guid.data3 = static_cast<std::uint16_t>(value);
    ++pos;
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == 2)
            ++pos;
        if (!readHex(text, pos, 2, value))
            return std::nullopt;
        guid.data4[i] = static_cast<std::uint8_t>(value);
    }
    return guid;
}

} // namespace qelm::com
