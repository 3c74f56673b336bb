/*
 * Decides whether a relative path belongs with the installed programs rather than the published
 * content: owner-executable, ending in .so, exactly rgsvr.swd, or under utils/.
 */
#include <update/programfiles.h>

#include <sys/stat.h>

namespace qelm::update {

bool isProgramFile(const std::string& relativePath, mode_t mode) {
    const auto endsWith = [&](const std::string& tail) {
        return relativePath.size() >= tail.size() &&
               relativePath.compare(relativePath.size() - tail.size(), tail.size(), tail) == 0;
    };
    // The utils/ test matches only at the start of the path, so a nested utils/ folder does not
    // count.
    return (mode & S_IXUSR) != 0 || endsWith(".so") || relativePath == "rgsvr.swd" ||
           relativePath.rfind("utils/", 0) == 0;
}

} // namespace qelm::update
