/*
 * Copies a file so the target is replaced all at once, and gives the owner write permission on a
 * file without following a symbolic link. copyFile reads the source through one descriptor, then
 * writes a hidden temporary file in the target's folder. It sets the source's mode and times on
 * that file, syncs it, closes it and renames it over the target. Every failure returns a
 * FileResult whose message starts with the operation and both paths and ends with strerror,
 * together with errno. A failed copy removes the temporary file again.
 */
#include <shell/filedescriptor.h>
#include <shell/files.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qelm::shell {

namespace {

// write may take fewer bytes than asked: if 10000 are asked and 4096 written, the loop goes on
// from byte 4096 with 5904 left. An interrupted call is retried.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool copyContent(int from, int to) {
    std::array<char, 64 * 1024> buffer{};
    for (;;) {
        // A read of 0 bytes is end of file, so an empty source makes an empty copy.
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!writeAll(to, buffer.data(), static_cast<size_t>(got)))
            return false;
    }
}

// Mode and times last: writing would move the modification time again.
bool finish(FileDescriptor& temporary, const struct stat& source) {
    // The mode is set only after the content is written, so a 0444 source does not stop the
    // writing into the temporary file, which mkostemp created writable. Each step runs only if the
    // one before it succeeded. Closing comes last because it can report a failed write-back.
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    return ::fchmod(temporary.get(), source.st_mode & 07777) == 0 && ::futimens(temporary.get(), times) == 0 &&
           ::fsync(temporary.get()) == 0 && temporary.close();
}

FileResult failure(const std::string& what, int error) {
    return {false, what + ": " + std::strerror(error), error};
}

// For "system/dbqelmcd.swd" the template is "system/.dbqelmcd.swd.XXXXXX"; a bare file name gets
// "./". Being in the same folder keeps the rename on one filesystem.
std::string temporaryTemplate(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    return (folder / ("." + target.filename().string() + ".XXXXXX")).string();
}

} // namespace

FileResult copyFile(const std::filesystem::path& source, const std::filesystem::path& target) {
    const std::string what = "cannot copy " + source.string() + " to " + target.string();
    FileDescriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!input.valid() || ::fstat(input.get(), &status) != 0)
        return failure(what, errno);
    // Only a regular file is copied; a folder is reported as EISDIR and anything else as EINVAL.
    if (!S_ISREG(status.st_mode))
        return failure(what, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);

    std::string temporaryName = temporaryTemplate(target);
    FileDescriptor temporary(::mkostemp(temporaryName.data(), O_CLOEXEC));
    if (!temporary.valid())
        return failure(what, errno);
    if (!copyContent(input.get(), temporary.get()) || !finish(temporary, status) ||
        ::rename(temporaryName.c_str(), target.c_str()) != 0) {
        // errno is saved before close and unlink, which may overwrite it, so the reported cause is
        // the step that failed.
        const int error = errno;
        temporary.close();
        ::unlink(temporaryName.c_str());
        return failure(what, error);
    }
    return {true, {}};
}

FileResult clearReadOnly(const std::filesystem::path& file) {
    const std::string what = "cannot clear the read-only attribute of " + file.string();
    // Opened as a path only (no read permission needed) and without following a
    // symbolic link, so the mode changed is that of the very file named here.
    FileDescriptor handle(::open(file.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!handle.valid() || ::fstat(handle.get(), &status) != 0)
        return failure(what, errno);
    // With O_NOFOLLOW and O_PATH a link opens as itself, so a link, even one pointing at nothing,
    // is seen here and refused.
    if (S_ISLNK(status.st_mode))
        return {false, what + ": it is a symbolic link; the file it points to is left alone", ELOOP};
    // A file that is already writable by its owner is left untouched and counts as success.
    if ((status.st_mode & S_IWUSR) != 0)
        return {true, {}};
    // fchmod refuses a path-only descriptor; its entry in /proc names the same file.
    const std::string opened = "/proc/self/fd/" + std::to_string(handle.get());
    // Only the owner write bit is added to the permission bits: 0444 becomes 0644, and 0000
    // becomes 0200.
    if (::chmod(opened.c_str(), (status.st_mode & 07777) | S_IWUSR) != 0)
        return failure(what, errno);
    return {true, {}};
}

} // namespace qelm::shell
