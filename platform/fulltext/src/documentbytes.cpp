/*
 * Reads a document file below the arvore folder without letting the path, or any link in it, lead
 * out of that folder. A read opens the folder as an O_PATH handle and resolves the relative path
 * beneath it with openBeneath, which uses openat2 or, where the kernel lacks it,
 * openResolvedBeneath. It checks the file's type through an O_PATH handle, then opens the file for
 * reading, checks it again and reads the whole file into a string. documentSize takes the same
 * steps up to the size, so a caller knows the cost before it reads.
 */
#include "documentbytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qelm::fulltext {

namespace {

DocumentBytes unreadable(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

// Owns one descriptor and closes it on scope exit, so every early return in the readers releases
// the folder and file handles; a negative descriptor from a failed open is left alone.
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

// Resolves the folder's real path through /proc/self/fd, then the target's with every link
// followed, and refuses a target whose path does not begin with the folder's path and '/'.
// Example: folder /cd/arvore and relative a/../../etc/x resolve to /etc/x, which fails the prefix
// test, so the result is EXDEV. The trailing '/' keeps a sibling such as /cd/arvore2 out, and the
// folder itself (relative "" or ".") is refused too. A resolution failure sets errno to the
// filesystem error's value, ENOENT for a missing file.
int openResolvedBeneath(int folder, const std::string& relative, int flags) {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical("/proc/self/fd/" + std::to_string(folder), error);
    const std::filesystem::path target =
        error ? std::filesystem::path() : std::filesystem::canonical(root / relative, error);
    if (error) {
        errno = error.value();
        return -1;
    }
    const std::string prefix = root.string() + "/";
    if (!target.string().starts_with(prefix)) {
        errno = EXDEV;
        return -1;
    }
    return ::open(target.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | ((flags & O_PATH) ? 0 : O_NOCTTY));
}

namespace {

// Opens relative below the folder, every step of the path (links included) kept inside
// it; -1 and errno otherwise (EXDEV for a path that would leave it).
int openBeneath(int folder, const std::string& relative, int flags) {
    open_how how{};
    // openat2 refuses flags that mean nothing for O_PATH.
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC | ((flags & O_PATH) ? 0 : O_NOCTTY));
    // RESOLVE_BENEATH fails with EXDEV on any step, ".." or link, that would leave the folder;
    // RESOLVE_NO_MAGICLINKS also refuses /proc-style links.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    // openat2 can fail with EAGAIN when a rename elsewhere races the resolution; the call is
    // retried until it gives another result.
    for (;;) {
        const long fd = ::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how);
        // ENOSYS means the kernel has no openat2, so the path-checking fallback opens the file.
        if (fd < 0 && errno == ENOSYS)
            return openResolvedBeneath(folder, relative, flags);
        if (fd >= 0 || errno != EAGAIN)
            return static_cast<int>(fd);
    }
}

// Turns a failed open into the text of a skip warning: ENOENT and EXDEV get their own wording, and
// any other code gets the system's text.
std::string openFailure(int error) {
    switch (error) {
    case ENOENT:
        return "no such file";
    case EXDEV:
        return "a symbolic link leads out of the arvore folder";
    default:
        return std::strerror(error);
    }
}

} // namespace

DocumentBytes readDocumentBytes(const std::filesystem::path& arvore, const std::string& relative,
                                std::size_t maxBytes) {
    FileDescriptor folder(::open(arvore.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return unreadable(openFailure(errno));
    // O_PATH first: the type is known before anything is opened for reading.
    FileDescriptor found(openBeneath(folder.get(), relative, O_PATH));
    if (found.get() < 0)
        return unreadable(openFailure(errno));
    struct stat status {};
    if (::fstat(found.get(), &status) != 0)
        return unreadable(std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return unreadable("not a regular file");
    // O_NONBLOCK: should the file have become a FIFO since, opening it does not wait for a writer.
    FileDescriptor fd(openBeneath(folder.get(), relative, O_RDONLY | O_NONBLOCK));
    if (fd.get() < 0)
        return unreadable(openFailure(errno));
    // The path is resolved a second time, so it may name something else by now; the read handle's
    // own type is checked again.
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return unreadable("not a regular file");
    // The limit applies to the size the read handle reports, so no buffer is made for a file past
    // maxBytes.
    if (static_cast<std::size_t>(status.st_size) > maxBytes)
        return unreadable("larger than the limit of " + std::to_string(maxBytes) + " bytes");
    // The buffer is sized at the second fstat. A file that grew since then gives only that many
    // bytes, and one that shrank is cut to what was read.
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

// Gives 0 for a missing folder, for a path that leaves it and for anything that is not a regular
// file, so an empty file and no file look alike.
std::size_t documentSize(const std::filesystem::path& arvore, const std::string& relative) {
    FileDescriptor folder(::open(arvore.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return 0;
    FileDescriptor found(openBeneath(folder.get(), relative, O_PATH));
    struct stat status {};
    if (found.get() < 0 || ::fstat(found.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    return static_cast<std::size_t>(status.st_size);
}

} // namespace qelm::fulltext
