#pragma once

// Reading a registry value as text the way the support routines do: into a
// buffer of 2048 blanks, numbers as decimal text, every failure an empty text.

#include <registry/registry.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qelm::routines {

// Every read uses buffers of this many blanks.
inline constexpr std::uint32_t kRegistryBuffer = 2048;

// A REG_DWORD becomes its decimal text of at least three digits; then, for
// every type, the first (size - 1) characters are kept: this drops a text's
// NUL and keeps three digits of a number (5 reads "005", 65536 "655").
// Nothing when size is 0 (no length of -1 can be taken).
std::optional<std::string> decodeRegistryData(std::uint32_t type, const std::string& buffer, std::uint32_t size);

// The value `key` of the key `section` under `group`, decoded; the empty text
// when the key or the value is missing, or its data does not fit the buffer.
std::string readRegistryText(registry::HKEY group, const std::string& section, const std::string& key);

} // namespace qelm::routines
