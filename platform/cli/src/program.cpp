/*
 * Keeps a program's name and help text. say, fail and usageError write whole "NAME: text" lines to
 * descriptor 2 through writeLines, and --help and --version are answered by
 * version::answerStandardOption.
 */
#include <cli/program.h>

#include <version/standardoptions.h>

namespace qelm::cli {

Program::Program(std::string name, std::string help)
    : m_name(std::move(name)), m_help(std::move(help)), m_errors(m_name) {}

std::optional<int> Program::answerStandardOption(int argc, const char* const* argv) const {
    return version::answerStandardOption(argc, argv, m_name, m_help);
}

void Program::say(std::string_view text) const {
    writeLines(2, m_name, text);
}

int Program::fail(int exitCode, std::string_view text) const {
    say(text);
    return exitCode;
}

int Program::usageError(int exitCode, std::string_view why) const {
    say(why);
    // The help text goes out as is, with no prefix on its lines.
    writeAll(2, m_help);
    return exitCode;
}

} // namespace qelm::cli
