/*
 * Works out where the system keeps its files from environment variables, with fixed defaults.
 * rootFolder and systemFolder create their folder on every call and return an empty path when it
 * cannot be made, and systemFolder is empty whenever the root is.
 */
#include <shell/folders.h>

#include <cstdlib>
#include <system_error>

namespace qelm::shell {

namespace {

std::filesystem::path configuredRoot() {
    if (const char* root = std::getenv("QELM_ROOT"); root && *root)
        return root;
    return dataHomeFolder() / "qelm";
}

// Errors from create_directories are ignored. The is_directory check decides the result, so a
// folder that already exists passes and a path that is a plain file gives an empty result.
std::filesystem::path created(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error))
        return {};
    return folder;
}

} // namespace

std::filesystem::path dataHomeFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && std::filesystem::path(data).is_absolute())
        return data;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share";
}

std::filesystem::path temporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string folder = base && *base ? base : "/tmp";
    // Trailing slashes are dropped but a lone "/" is kept: "/tmp//" becomes "/tmp".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::filesystem::path rootFolder() {
    return created(configuredRoot());
}

std::filesystem::path windowsFolder() {
    return rootFolder();
}

std::filesystem::path systemFolder() {
    std::filesystem::path root = rootFolder();
    return root.empty() ? root : created(root / "system");
}

} // namespace qelm::shell
