#pragma once

// How the registry methods turn a value read into their 2048-byte buffer
// into text.

#include <cstdint>
#include <optional>
#include <string>

namespace qelm::halvik {

// Every read uses buffers of this many blanks.
inline constexpr std::uint32_t kRegistryBuffer = 2048;

// A REG_DWORD becomes its decimal text of at least three digits; then, for
// every type, the first (size - 1) characters are kept: this drops a text's
// NUL and keeps three digits of a number (5 reads "005", 65536 "655").
// Nothing when size is 0 (no length of -1 can be taken).
std::optional<std::string> decodeRegistryData(std::uint32_t type, const std::string& buffer, std::uint32_t size);

} // namespace qelm::halvik
