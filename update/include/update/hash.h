#pragma once

// SHA-256 of files and bytes, as lower-case hexadecimal (64 characters).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qelm::update {

class Sha256 final {
public:
    Sha256();
    void add(const void* data, std::size_t size);
    std::string hex();

private:
    alignas(64) unsigned char m_state[128];
};

std::string sha256(std::string_view bytes);
// The file's hash and size; throws Failure when it cannot be read.
std::string sha256File(const std::filesystem::path& file, std::uint64_t* size = nullptr);
bool isSha256Hex(std::string_view text);

std::string toHex(const unsigned char* data, std::size_t size);
// False when text is not exactly size bytes of hexadecimal.
bool fromHex(std::string_view text, unsigned char* data, std::size_t size);

} // namespace qelm::update
