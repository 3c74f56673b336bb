#pragma once

#include <stdexcept>
#include <string>

namespace qelm::viewer {

// A failure of the viewer's own making (a page that cannot be written, a system
// folder that cannot be found), with a message for the user. Engine failures
// arrive as dao::DaoError.
class ViewerError final : public std::runtime_error {
public:
    explicit ViewerError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace qelm::viewer
