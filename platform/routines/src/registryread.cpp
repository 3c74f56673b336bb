/*
 * Reads a value into a buffer of blanks, then turns the type, the buffer and the returned size
 * into text: numbers first become padded decimal digits, then every result is cut at size minus
 * one.
 */
#include <routines/registryread.h>

#include <cstdio>

namespace qelm::routines {

std::optional<std::string> decodeRegistryData(std::uint32_t type, const std::string& buffer, std::uint32_t size) {
    std::string text = buffer;
    if (type == registry::REG_DWORD) {
        const auto byte = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(buffer.at(i))); };
        // Least significant byte first: bytes 07 00 00 00 make 7; at() throws when the buffer
        // holds fewer than four bytes.
        const std::uint32_t number = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%03u", number);
        text = digits;
    }
    if (size == 0)
        return std::nullopt;
    return text.substr(0, size - 1);
}

std::string readRegistryText(registry::HKEY group, const std::string& section, const std::string& key) {
    registry::HKEY handle = 0; // stays invalid when the open fails, and the query on it then fails
    registry::RegOpenKeyA(group, section.c_str(), &handle);
    std::string data(kRegistryBuffer, ' ');
    registry::DWORD type = 0;
    registry::DWORD size = kRegistryBuffer;
    const registry::LONG status = registry::RegQueryValueExA(handle, key.c_str(), nullptr, &type,
                                                             reinterpret_cast<registry::BYTE*>(data.data()), &size);
    // Left empty when the query fails, e.g. for data over 2048 bytes, or when the size is 0.
    std::optional<std::string> text;
    if (status == registry::ERROR_SUCCESS)
        text = decodeRegistryData(type, data, size);
    registry::RegCloseKey(handle);
    return text.value_or(std::string());
}

} // namespace qelm::routines
