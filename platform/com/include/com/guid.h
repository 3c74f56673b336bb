#pragma once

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
    static std::optional<Guid> parse(std::string_view text);
    // Writes the registry form: braces, upper-case hexadecimal.
    std::string toString() const;

    bool operator==(const Guid&) const = default;
};

} // namespace qelm::com
