/*
 * Converts registry value data between bytes and the text the reg tool prints and reads.
 * displayData and displayName make the printed forms. parseData chooses by type: Value's own
 * builders for text, splitting by the separator for REG_MULTI_SZ, parseNumber for the number
 * types, and fromHex for everything else. toHex writes upper-case digits, and fromHex reads them
 * back in either case.
 */
#include "datatext.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>

namespace qelm::regtool {

using namespace registry;

namespace {

bool isTextType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

// Lower-case and unpadded: 255 gives "0xff".
std::string hexNumber(std::uint64_t number) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%" PRIx64, number);
    return buffer;
}

// An empty separator keeps the text as one part. Empty parts are kept, so "a,,b" split on ","
// gives "a", "" and "b", and a trailing separator adds a final empty part.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    if (separator.empty())
        return {std::string(text)};
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + separator.size();
    }
}

} // namespace

// Newline, CR and tab get letter escapes. Other bytes below 0x20, and 0x7F, become \x plus two
// upper-case digits, for example 0x1B gives "\x1B". Bytes from 0x80 up are not treated as control
// bytes and give empty.
std::string controlEscape(unsigned char byte) {
    switch (byte) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        break;
    }
    if (byte >= 0x20 && byte != 0x7F)
        return {};
    // Five bytes hold the four characters of "\xHH" and the terminating NUL.
    char buffer[5];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
    return buffer;
}

std::string displayName(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    for (const char c : name) {
        const std::string escape = controlEscape(static_cast<unsigned char>(c));
        if (escape.empty())
            shown += c;
        else
            shown += escape;
    }
    return shown;
}

// Two upper-case digits per byte, high nibble first: {0x0A, 0xFF} gives "0AFF".
std::string toHex(const std::vector<BYTE>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (BYTE byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

// An odd count fails. Each pair is parsed on its own and must be exactly two hex digits, so a sign
// fails. Empty text gives an empty byte list.
std::optional<std::vector<BYTE>> fromHex(std::string_view digits) {
    if (digits.size() % 2 != 0)
        return std::nullopt;
    std::vector<BYTE> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        BYTE byte = 0;
        const auto [end, error] = std::from_chars(digits.data() + i, digits.data() + i + 2, byte, 16);
        if (error != std::errc() || end != digits.data() + i + 2)
            return std::nullopt;
        bytes.push_back(byte);
    }
    return bytes;
}

// max is the largest value that fits in bits: 32 gives 0xFFFFFFFF. 64 is special-cased because
// shifting a 64-bit value by 64 is undefined.
std::optional<std::uint64_t> parseNumber(std::string_view text, int bits) {
    const std::uint64_t max = bits == 64 ? UINT64_MAX : (std::uint64_t{1} << bits) - 1;
    std::uint64_t number = 0;
    // Needs at least one digit after "0x". "0x" alone falls through to the decimal path, which
    // stops at the 'x' and fails.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), number, 16);
        if (error != std::errc() || end != text.data() + text.size() || number > max)
            return std::nullopt;
        return number;
    }
    // Negatives keep their two's-complement bits masked to the width. For example, "-1" with 32
    // bits gives 0xFFFFFFFF, and "-2147483649" is below the 32-bit minimum and fails.
    if (!text.empty() && text[0] == '-') {
        std::int64_t negative = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), negative);
        const std::int64_t min = bits == 64 ? INT64_MIN : -(std::int64_t{1} << (bits - 1));
        if (error != std::errc() || end != text.data() + text.size() || negative < min)
            return std::nullopt;
        return static_cast<std::uint64_t>(negative) & max;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // A value too large for uint64 is reported by from_chars as out of range, and a leading '+' is
    // not accepted.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number > max)
        return std::nullopt;
    return number;
}

std::string displayData(const Value& value) {
    if (isTextType(value.type))
        return value.asText();
    if (value.type == REG_MULTI_SZ) {
        std::string joined;
        for (const std::string& part : value.asMultiText())
            joined += (joined.empty() ? "" : "\\0") + part;
        return joined;
    }
    // When asDword gives no value, the data falls through to plain hex digits at the end.
    if (value.type == REG_DWORD && value.asDword())
        return hexNumber(*value.asDword());
    if (value.type == REG_DWORD_BIG_ENDIAN && value.data.size() == 4)
        return hexNumber(std::uint64_t{value.data[0]} << 24 | value.data[1] << 16 | value.data[2] << 8 | value.data[3]);
    if (value.type == REG_QWORD && value.asQword())
        return hexNumber(*value.asQword());
    return toHex(value.data);
}

std::optional<std::vector<BYTE>> parseData(DWORD type, std::string_view text, std::string_view separator,
                                           std::string& error) {
    // Text types are built by Value::text, so the stored bytes end with the NUL the header
    // mentions.
    if (isTextType(type))
        return Value::text({}, text, type).data;
    if (type == REG_MULTI_SZ)
        return Value::multiText({}, text.empty() ? std::vector<std::string>() : split(text, separator)).data;
    if (type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN || type == REG_QWORD) {
        const int bits = type == REG_QWORD ? 64 : 32;
        // Empty text stores 0.
        const std::optional<std::uint64_t> number = text.empty() ? 0 : parseNumber(text, bits);
        if (!number) {
            error = "Invalid value '" + std::string(text) + "' for " + typeName(type) +
                    ": a decimal number or 0x and hexadecimal digits, up to " + std::to_string(bits) + " bits.";
            return std::nullopt;
        }
        if (type == REG_QWORD)
            return Value::qword({}, *number).data;
        std::vector<BYTE> bytes = Value::dword({}, static_cast<DWORD>(*number)).data;
        // The big-endian type stores the four bytes in the reverse of the order Value::dword
        // writes them.
        if (type == REG_DWORD_BIG_ENDIAN)
            std::reverse(bytes.begin(), bytes.end());
        return bytes;
    }
    // Every other type, such as REG_BINARY or REG_NONE, takes hex digits, and empty text stores no
    // bytes.
    std::optional<std::vector<BYTE>> bytes = fromHex(text);
    if (!bytes)
        error = "Invalid value '" + std::string(text) + "' for " + typeName(type) +
                ": hexadecimal digits, two for each byte.";
    return bytes;
}

} // namespace qelm::regtool
