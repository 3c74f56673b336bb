#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qelm::shell {

enum class WindowStyle { Hidden, Normal };

struct ProcessResult {
    bool started = false;   // false: the program could not be started (see error)
    int exitCode = -1;      // when waited for: the exit code, or 128 + signal
    int pid = -1;
    std::string error;      // why it could not be started
};

// Starts program with the argument vector (never through a shell), with the
// caller's environment. Hidden asks the program for no window (QT_QPA_PLATFORM
// is not touched; a program honours QELM_HIDDEN=1). With wait, returns when it
// ends. A program file that is missing or not executable is reported, not thrown.
ProcessResult startProgram(const std::string& program, const std::vector<std::string>& arguments,
                           WindowStyle style = WindowStyle::Normal, bool wait = false);

} // namespace qelm::shell
