#include <update/programfiles.h>

#include <sys/stat.h>

namespace qelm::update {

bool isProgramFile(const std::string& relativePath, mode_t mode) {
    return (mode & S_IXUSR) != 0 || relativePath.ends_with(".so") || relativePath == "rgsvr.swd" ||
           relativePath.starts_with("utils/");
}

} // namespace qelm::update
