#include <server/cdfolder.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace qelm::server {

OpenedFile::OpenedFile(OpenedFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_info(other.m_info) {}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_info = other.m_info;
    }
    return *this;
}

OpenedFile::~OpenedFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int OpenedFile::release() {
    return std::exchange(m_fd, -1);
}

namespace {

std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The path's segments are plain names: no "." or "..", no backslash (another
// spelling of a separator for some clients), no hidden names.
FileLookup checkSegments(std::string_view path) {
    if (path.empty() || path.front() != '/')
        return FileLookup::BadPath;
    if (path.find('\\') != std::string_view::npos)
        return FileLookup::BadPath;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment == "." || segment == "..")
            return FileLookup::BadPath;
        if (segment.empty() || segment.front() == '.')
            return FileLookup::NotFound;
        start = end + 1;
    }
    return FileLookup::Found;
}

} // namespace

CdFolder::CdFolder(const std::filesystem::path& folder) {
    std::string resolved = realPath(folder.string());
    std::error_code error;
    if (resolved.empty() || !std::filesystem::is_directory(resolved, error))
        throw std::runtime_error("the CD folder '" + folder.string() + "' does not exist or is not a folder");
    m_root = resolved;
}

FileLookup CdFolder::open(std::string_view decodedPath, OpenedFile& file) const {
    FileLookup shape = checkSegments(decodedPath);
    if (shape != FileLookup::Found)
        return shape;
    // The file as the kernel resolves it must still lie inside the folder: a
    // symbolic link below it may point anywhere.
    std::string resolved = realPath(m_root.string() + std::string(decodedPath));
    const std::string root = m_root.string();
    if (resolved.empty() || resolved.size() <= root.size() || resolved.compare(0, root.size(), root) != 0 ||
        (root != "/" && resolved[root.size()] != '/'))
        return FileLookup::NotFound;
    // A link inside the folder to a hidden name (".env", ".git/...") hides nothing: the
    // resolved path obeys the same rule as the address.
    if (checkSegments(std::string_view(resolved).substr(root == "/" ? 0 : root.size())) != FileLookup::Found)
        return FileLookup::NotFound;
    int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return FileLookup::NotFound;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileLookup::NotFound;
    }
    file = OpenedFile(fd, info);
    return FileLookup::Found;
}

} // namespace qelm::server
