#pragma once

#include <cstddef>
#include <string>

namespace qelm::qelmcat {

// The two-digit number inside a sample code ("07"): the last two digits of n.
inline std::string twoDigits(std::size_t n) {
    return std::string(1, char('0' + n / 10 % 10)) + char('0' + n % 10);
}

} // namespace qelm::qelmcat
