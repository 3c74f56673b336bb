#include <desktop/runtimefolder.h>

#include <shell/folders.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qelm::desktop {

namespace {

constexpr mode_t kPrivate = S_IRWXU;

// A real folder (not a link to one) of this user's.
bool isOwnFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// The folder of this user's under that name, private, made when missing;
// empty when the name is taken by something else.
std::string ownPrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), kPrivate) != 0 && !isOwnFolder(path))
        return {};
    if (!isOwnFolder(path) || ::chmod(path.c_str(), kPrivate) != 0)
        return {};
    return path;
}

} // namespace

void ensureRuntimeFolder() {
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set)
        return;
    const std::string named = (shell::temporaryFolder() / ("qelm-runtime-" + std::to_string(::geteuid()))).string();
    std::string folder = ownPrivateFolder(named);
    if (folder.empty()) {
        std::string fresh = named + "-XXXXXX";
        if (!::mkdtemp(fresh.data()))
            return; // Qt falls back to a folder of its own, and says so
        folder = fresh;
    }
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 0);
}

} // namespace qelm::desktop
