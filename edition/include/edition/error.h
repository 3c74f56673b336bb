#pragma once

#include <stdexcept>
#include <string>

namespace qelm::edition {

// Every failure of this library: the text is the whole message for the user, in Portuguese.
class EditionError final : public std::runtime_error {
public:
    explicit EditionError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace qelm::edition
