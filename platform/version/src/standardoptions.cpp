/*
 * Implements the standard options. standardOption accepts a word only when it is the single
 * argument after the program name. answerStandardOption writes either the help text or the version
 * line to standard output, and its exit code is 0 only if both the write and the flush succeed.
 */
#include <version/buildversion.h>
#include <version/standardoptions.h>

#include <cstdio>

namespace qelm::version {

std::optional<StandardOption> standardOption(int argc, const char* const* argv) {
    if (argc != 2 || !argv[1])
        return std::nullopt;
    const std::string_view word = argv[1];
    if (word == "--help" || word == "-h")
        return StandardOption::Help;
    if (word == "--version")
        return StandardOption::Version;
    return std::nullopt;
}

std::string versionLine(std::string_view program) {
    return std::string(program) + " " + text();
}

std::optional<int> answerStandardOption(int argc, const char* const* argv, std::string_view program,
                                        std::string_view help) {
    const std::optional<StandardOption> option = standardOption(argc, argv);
    if (!option)
        return std::nullopt;
    // The help text is written exactly as given; only the version line gets a newline added here.
    const std::string output = *option == StandardOption::Help ? std::string(help) : versionLine(program) + "\n";
    const bool written = std::fwrite(output.data(), 1, output.size(), stdout) == output.size();
    // A closed or full standard output is a failure a script should see.
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace qelm::version
