#include <routines/fileexist.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qelm::routines {

bool fileOpensForReading(const std::string& name) {
    // The system would read a name with a NUL as a shorter one: another file.
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    const int file = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0)
        return false;
    // A folder opens for reading on this platform, but it is no file.
    struct stat info {};
    const bool isFile = ::fstat(file, &info) == 0 && !S_ISDIR(info.st_mode);
    ::close(file);
    return isFile;
}

} // namespace qelm::routines
