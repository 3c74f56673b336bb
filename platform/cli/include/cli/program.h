#pragma once

// What every program without a window does with its command line and its
// messages: --help and --version (see version/standardoptions.h), and its
// messages on standard error as "PROGRAM: text", a whole line at a time.

#include <cli/errorlines.h>

#include <optional>
#include <string>
#include <string_view>

namespace qelm::cli {

class Program final {
public:
    // help is the text --help prints, ending in a newline.
    Program(std::string name, std::string help);

    const std::string& name() const { return m_name; }
    const std::string& help() const { return m_help; }

    // The exit code when the command line is --help or --version alone, and the
    // answer was printed; nullopt otherwise.
    std::optional<int> answerStandardOption(int argc, const char* const* argv) const;

    // "PROGRAM: text" on standard error, each line of the text whole.
    void say(std::string_view text) const;
    // Says the text and returns the exit code, for `return program.fail(2, ...)`.
    int fail(int exitCode, std::string_view text) const;
    // Says what is wrong with the command line, then how the program is called.
    int usageError(int exitCode, std::string_view why) const;

    // The stream form of say(), for code that writes notes to a std::ostream.
    std::ostream& errors() { return m_errors; }

private:
    std::string m_name;
    std::string m_help;
    ErrorLines m_errors;
};

} // namespace qelm::cli
