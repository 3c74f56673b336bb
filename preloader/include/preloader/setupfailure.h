#pragma once

#include <stdexcept>
#include <string>

namespace qelm::preloader {

// A step that failed before failures are ignored: setup reports it and ends
// without starting the viewer.
class SetupFailure final : public std::runtime_error {
public:
    explicit SetupFailure(const std::string& what) : std::runtime_error(what) {}
};

} // namespace qelm::preloader
