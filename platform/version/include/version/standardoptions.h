#pragma once

// The words every program of the system answers before anything else:
// --help (or -h) prints how the program is called, --version which build it
// is. Both go to standard output and end the program with 0, before it opens
// a window, the registry or a file. Only the exact words, alone on the
// command line, count: no command line a program took before changes meaning.

#include <optional>
#include <string>
#include <string_view>

namespace qelm::version {

enum class StandardOption { Help, Version };

// The standard option the command line asks for, if it is one of them alone.
std::optional<StandardOption> standardOption(int argc, const char* const* argv);

// "qelmview 1.0.0 (git 1a2b3c4)": the line --version prints, without its newline.
std::string versionLine(std::string_view program);

// When the command line is a standard option: prints the help text or the
// version line and returns the exit code (0, or 1 when standard output cannot
// be written). Otherwise nullopt, and the program goes on.
std::optional<int> answerStandardOption(int argc, const char* const* argv, std::string_view program,
                                        std::string_view help);

} // namespace qelm::version
