/*
 * Gives a folder's text with exactly one trailing separator, ready for file names to be appended.
 * Also finds the running program's folder from the /proc/self/exe link, or returns an empty path
 * when that link cannot be read.
 */
#include <viewer/apppath.h>

#include <shell/folders.h>

#include <system_error>

namespace qelm::viewer {

std::string appPathOf(const std::filesystem::path& folder) {
    std::string text = folder.string();
    while (!text.empty() && text.back() == shell::kDirSep)
        text.pop_back();
    return text + shell::kDirSep;
}

std::filesystem::path programFolder() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

} // namespace qelm::viewer
