#pragma once

// Value data as the reg tool shows it and as people type it after /d.

#include <registry/value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::regtool {

using registry::BYTE;
using registry::DWORD;

// As query prints it: text up to its NUL, REG_MULTI_SZ parts joined by "\0",
// numbers as 0x... hexadecimal, anything else as hex digits.
std::string displayData(const registry::Value& value);

// The bytes of /d DATA for the type: text gets its NUL; REG_MULTI_SZ parts are
// separated by separator; numbers are decimal or 0x hexadecimal; every other
// type takes hex digits, two a byte. nullopt with error set when the text does not fit the type.
std::optional<std::vector<BYTE>> parseData(DWORD type, std::string_view text, std::string_view separator,
                                           std::string& error);

// The escape the export file writes for a control byte: "\n", "\r", "\t",
// or "\x" and two hex digits (below 0x20, and 0x7F); empty for any other byte.
std::string controlEscape(unsigned char byte);
// A value name as query prints it: control bytes escaped as the export file
// writes them, so that no name breaks its line; every other byte as it is.
std::string displayName(std::string_view name);

std::string toHex(const std::vector<BYTE>& bytes);
std::optional<std::vector<BYTE>> fromHex(std::string_view digits);
// Decimal (a leading "-" allowed down to the type's signed minimum) or 0x hexadecimal, up to bits wide.
std::optional<std::uint64_t> parseNumber(std::string_view text, int bits);

} // namespace qelm::regtool
