#pragma once

// A registry value with its type and bytes exactly as stored, and the usual
// ways to build and read them.

#include <registry/registry.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::registry {

struct Value {
    std::string name; // empty: the key's default value
    DWORD type = REG_NONE;
    std::vector<BYTE> data;

    // The text with its terminating NUL, as REG_SZ (or REG_EXPAND_SZ).
    static Value text(std::string name, std::string_view text, DWORD type = REG_SZ);
    // Each part with its NUL, then one more NUL.
    static Value multiText(std::string name, const std::vector<std::string>& parts);
    // Four bytes, low byte first.
    static Value dword(std::string name, DWORD number);
    static Value qword(std::string name, std::uint64_t number);
    static Value bytes(std::string name, std::vector<BYTE> data, DWORD type = REG_BINARY);

    // The data up to its first NUL, whatever the type.
    std::string asText() const;
    std::vector<std::string> asMultiText() const;
    // The number of a value of exactly 4 (8) bytes.
    std::optional<DWORD> asDword() const;
    std::optional<std::uint64_t> asQword() const;

    bool operator==(const Value&) const = default;
};

// "REG_SZ" ...; a type without a name is written as its decimal number.
std::string typeName(DWORD type);
// The inverse of typeName, without regard to case; nullopt for an unknown name.
std::optional<DWORD> typeFromName(std::string_view name);

} // namespace qelm::registry
