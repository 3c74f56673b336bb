/*
 * Decodes a registry read. For REG_DWORD the first four buffer bytes are read low byte first, and
 * buffer.at throws on a shorter buffer. The number is printed with at least three digits, and
 * every type is then cut to size - 1 characters.
 */
#include "registrydata.h"

#include <registry/registry.h>

#include <cstdio>

namespace qelm::halvik {

std::optional<std::string> decodeRegistryData(std::uint32_t type, const std::string& buffer, std::uint32_t size) {
    std::string text = buffer;
    if (type == registry::REG_DWORD) {
        auto byte = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(buffer.at(i))); };
        const std::uint32_t number = byte(0) + byte(1) * 256u + byte(2) * 65536u + byte(3) * 16777216u;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%03u", number);
        text = digits;
    }
    if (size == 0)
        return std::nullopt;
    return text.substr(0, size - 1);
}

} // namespace qelm::halvik
