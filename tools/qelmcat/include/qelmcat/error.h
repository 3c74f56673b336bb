#pragma once

#include <stdexcept>
#include <string>

namespace qelm::qelmcat {

// Every failure the tool reports: the text is the whole message for the user.
class CatalogueError final : public std::runtime_error {
public:
    explicit CatalogueError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace qelm::qelmcat
