#include <server/readercontent.h>

#include <text/lettercase.h>

#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

namespace qelm::server {

namespace {

// The first bytes of the files that are not for readers.
constexpr std::array<std::string_view, 4> kWithheldStarts = {
    std::string_view("SQLite format 3\0", 16), // the catalogue and any other database
    "\x7F"
    "ELF", // programs and libraries of this system
    "MZ",  // programs and libraries of Windows
    "#!",  // scripts
};

// The installer's folder on the CD.
constexpr std::string_view kInstallerFolder = "/utils/";

} // namespace

bool isReaderContent(std::string_view path, int fd) {
    if (text::asciiLowerCase(path.substr(0, kInstallerFolder.size())) == kInstallerFolder)
        return false;
    char start[16];
    ssize_t n;
    do
        n = ::pread(fd, start, sizeof start, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return false;
    const std::string_view head(start, static_cast<std::size_t>(n));
    for (std::string_view withheld : kWithheldStarts)
        if (head.substr(0, withheld.size()) == withheld)
            return false;
    return true;
}

} // namespace qelm::server
