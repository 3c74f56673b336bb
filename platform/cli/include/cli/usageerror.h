#pragma once

#include <stdexcept>
#include <string>

namespace qelm::cli {

// A command line the program cannot take; the text says what is wrong with it,
// and the program then shows how it is called.
class UsageError final : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace qelm::cli
