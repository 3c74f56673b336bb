#pragma once

#include <stdexcept>
#include <string>

namespace qelm::qelmcat {

// Every failure the tool reports: the text is the whole message for the user.
class CatalogueError final : public std::runtime_error {
public:
    explicit CatalogueError(const std::string& message) : std::runtime_error(message) {}
};

// A value the catalogue file refuses to take (a text longer than SQLite's length limit);
// the text says why, for a message that names the line and the column.
class ValueError final : public std::runtime_error {
public:
    explicit ValueError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace qelm::qelmcat
