#pragma once

#include <stdexcept>
#include <string>

namespace qelm::preloader {

// A step that failed: setup reports it and ends without starting the viewer.
// what() says in words for the user what did not happen; detail() carries the
// file and the system's reason, for whoever has to mend it.
class SetupFailure final : public std::runtime_error {
public:
    explicit SetupFailure(const std::string& what, std::string detail = {})
        : std::runtime_error(what), m_detail(std::move(detail)) {}

    const std::string& detail() const { return m_detail; }

private:
    std::string m_detail;
};

// How a waited-for program ended, in words ("terminou com o código 4"); an
// exit code past 128 stands for the signal that ended it.
std::string exitDescription(int exitCode);

// The message box text for a failure: what went wrong, its detail, that the
// program was not started and what to do.
std::string failureReport(const std::string& what, const std::string& detail);

// What a failure no step foresaw is, in words for the user: a file or folder
// that could not be used is named with the reason.
std::string unexpectedFailure(const std::exception& failure);

} // namespace qelm::preloader
