#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qelm::shell {

enum class WindowStyle { Hidden, Normal };

// Set to "1" in the environment of a program started Hidden. The programs of
// this system honour it by opening no window of their own (message boxes
// still follow the unattended rules). A program started Normal gets it removed,
// so a hidden program does not pass hiding on to the programs it starts.
inline constexpr const char* kHiddenVariable = "QELM_HIDDEN";

struct ProcessResult {
    bool started = false; // false: the program could not be started (see error)
    int exitCode = -1;    // when waited for: the exit code, or 128 + signal
    int pid = -1;
    std::string error; // why it could not be started
};

// Starts program with the argument vector (never through a shell), with the
// caller's environment. A program name containing "/" is used as it is; a bare
// name is searched in PATH. Hidden asks the program for no window (QT_QPA_PLATFORM
// is not touched; a program honours QELM_HIDDEN=1) and gives it no standard input.
// With wait, returns when it ends. Without wait, returns at once; the child is
// reaped in the background, so it leaves no zombie. A program file that is missing
// or not executable is reported, not thrown.
ProcessResult startProgram(const std::string& program, const std::vector<std::string>& arguments,
                           WindowStyle style = WindowStyle::Normal, bool wait = false);

} // namespace qelm::shell
