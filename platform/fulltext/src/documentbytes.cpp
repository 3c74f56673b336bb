#include "documentbytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qelm::fulltext {

namespace {

DocumentBytes unreadable(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

class FileDescriptor final {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

DocumentBytes readDocumentBytes(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return unreadable(errno == ENOENT ? "no such file" : std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return unreadable("not a regular file");
    // O_NONBLOCK: should the file have become a FIFO since, opening it does not wait for a writer.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return unreadable(std::strerror(errno));
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return unreadable("not a regular file");
    if (static_cast<std::size_t>(status.st_size) > kMaxDocumentBytes)
        return unreadable("larger than " + std::to_string(kMaxDocumentBytes >> 20) + " MB");
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return unreadable(std::strerror(errno));
        if (got == 0)
            break; // the file shrank while it was read
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return {std::move(bytes), {}};
}

} // namespace qelm::fulltext
