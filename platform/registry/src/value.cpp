/*
 * Builds registry values as a name, a type code and raw bytes, and reads those bytes back as text,
 * a list of texts or a 32- or 64-bit number. The builders write text with a closing NUL, a list as
 * NUL-ended parts plus one more NUL, and numbers low byte first. The readers undo exactly that,
 * and give nullopt when a number has the wrong byte count. typeName and typeFromName search the
 * same kTypeNames table, and an unlisted code goes out and comes back as decimal text, so any
 * DWORD survives the round trip.
 */
#include <registry/value.h>

#include <text/lettercase.h>

#include <algorithm>
#include <charconv>

namespace qelm::registry {

namespace {

struct TypeName {
    DWORD type;
    std::string_view name;
};

constexpr TypeName kTypeNames[] = {
    {REG_NONE, "REG_NONE"},
    {REG_SZ, "REG_SZ"},
    {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {REG_BINARY, "REG_BINARY"},
    {REG_DWORD, "REG_DWORD"},
    {REG_DWORD_BIG_ENDIAN, "REG_DWORD_BIG_ENDIAN"},
    {REG_LINK, "REG_LINK"},
    {REG_MULTI_SZ, "REG_MULTI_SZ"},
    {REG_RESOURCE_LIST, "REG_RESOURCE_LIST"},
    {9, "REG_FULL_RESOURCE_DESCRIPTOR"},
    {10, "REG_RESOURCE_REQUIREMENTS_LIST"},
    {REG_QWORD, "REG_QWORD"},
};

} // namespace

Value Value::text(std::string name, std::string_view text, DWORD type) {
    Value value{std::move(name), type, std::vector<BYTE>(text.begin(), text.end())};
    // The stored bytes include the terminator, so "ab" becomes {'a','b',0}; a NUL inside the text
    // is kept as given, but asText stops at it.
    value.data.push_back(0);
    return value;
}

Value Value::multiText(std::string name, const std::vector<std::string>& parts) {
    Value value{std::move(name), REG_MULTI_SZ, {}};
    for (const std::string& part : parts) {
        value.data.insert(value.data.end(), part.begin(), part.end());
        value.data.push_back(0);
    }
    // The closing NUL after the last part's own NUL ends the list: {"a","bc"} gives a,0,b,c,0,0,
    // and an empty list gives the single byte 0, which asMultiText reads back as no parts.
    value.data.push_back(0);
    return value;
}

Value Value::dword(std::string name, DWORD number) {
    Value value{std::move(name), REG_DWORD, {}};
    // Low byte first whatever the machine's own order: 0x01020304 gives 4,3,2,1.
    for (int shift = 0; shift < 32; shift += 8)
        value.data.push_back(static_cast<BYTE>(number >> shift));
    return value;
}

Value Value::qword(std::string name, std::uint64_t number) {
    Value value{std::move(name), REG_QWORD, {}};
    for (int shift = 0; shift < 64; shift += 8)
        value.data.push_back(static_cast<BYTE>(number >> shift));
    return value;
}

Value Value::bytes(std::string name, std::vector<BYTE> data, DWORD type) {
    return Value{std::move(name), type, std::move(data)};
}

std::string Value::asText() const {
    const auto end = std::find(data.begin(), data.end(), BYTE{0});
    return std::string(data.begin(), end);
}

std::vector<std::string> Value::asMultiText() const {
    // Parts end at each NUL; the empty part before the closing NUL ends the list.
    std::vector<std::string> parts;
    auto start = data.begin();
    while (start != data.end()) {
        const auto end = std::find(start, data.end(), BYTE{0});
        if (end == start)
            break;
        parts.emplace_back(start, end);
        // Data without its closing NUL still yields its last part; stepping past the NUL only when
        // one was found keeps start from moving beyond end.
        start = end == data.end() ? end : end + 1;
    }
    return parts;
}

std::optional<DWORD> Value::asDword() const {
    if (data.size() != 4)
        return std::nullopt;
    // Bytes promote to int, so data[3] is widened to DWORD first; shifting a byte of 0x80 or more
    // left by 24 would otherwise reach the int's sign bit.
    return static_cast<DWORD>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24);
}

std::optional<std::uint64_t> Value::asQword() const {
    if (data.size() != 8)
        return std::nullopt;
    std::uint64_t number = 0;
    // Walking from byte 7 down, each step shifts what was gathered left by 8, so data[0] ends up
    // as the lowest byte.
    for (int i = 7; i >= 0; --i)
        number = number << 8 | data[static_cast<std::size_t>(i)];
    return number;
}

std::string typeName(DWORD type) {
    for (const TypeName& entry : kTypeNames)
        if (entry.type == type)
            return std::string(entry.name);
    // An unlisted code prints as its decimal number (12 gives "12"), which typeFromName accepts
    // back.
    return std::to_string(type);
}

std::optional<DWORD> typeFromName(std::string_view name) {
    // Only this copy is uppercased, so names match in any case ("reg_dword" finds REG_DWORD); the
    // numeric parse below reads the original text.
    const std::string wanted = text::asciiUpperCase(name);
    for (const TypeName& entry : kTypeNames)
        if (wanted == entry.name)
            return entry.type;
    if (wanted == "REG_DWORD_LITTLE_ENDIAN")
        return REG_DWORD;
    if (wanted == "REG_QWORD_LITTLE_ENDIAN")
        return REG_QWORD;
    DWORD number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    // from_chars takes plain decimal digits only, so "12x", " 12", "+12", a number past the DWORD
    // range and an empty name are all refused.
    if (name.empty() || error != std::errc() || end != name.data() + name.size())
        return std::nullopt;
    return number;
}

} // namespace qelm::registry
