/*
 * Holds POSIX file helpers that report trouble as a Failure naming the file and strerror's reason.
 * The exception is copyDescriptor, which returns the errno so that its caller can close and remove
 * files first. writeAll underlies every write.
 */
#include "fileops.h"

#include <update/failure.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qelm::update {

namespace {

// Loops over partial writes and retries on EINTR. A write that returns 0 or fails otherwise gives
// false, and errno is left for the caller.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

} // namespace

void writeFileAtomically(const std::filesystem::path& file, const std::string& text, mode_t mode) {
    // The temporary sits beside the file, so the rename stays on one file system and swaps the
    // file in one step. O_TRUNC discards a temporary that a cut-off run left behind.
    const std::filesystem::path temporary = file.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        failSystem("o arquivo " + temporary.string() + " não pôde ser criado", errno);
    // fsync comes before rename, so the name never points at content that has not reached the
    // disk.
    if (!writeAll(fd, text.data(), text.size()) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        failSystem("o arquivo " + file.string() + " não pôde ser gravado", error);
    }
    ::close(fd);
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        failSystem("o arquivo " + file.string() + " não pôde ser gravado", error);
    }
}

bool readWholeFile(const std::filesystem::path& file, std::string& text, std::size_t maxBytes) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        failSystem("o arquivo " + file.string() + " não pôde ser lido", errno);
    }
    text.clear();
    char buffer[1 << 14];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            failSystem("o arquivo " + file.string() + " não pôde ser lido", error);
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        // The size is checked after each 16 KiB read, so at most maxBytes plus one buffer is held
        // before the Failure.
        if (text.size() > maxBytes) {
            ::close(fd);
            throw Failure("o arquivo " + file.string() + " é grande demais");
        }
    }
    ::close(fd);
    return true;
}

int copyDescriptor(int in, int out) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // When errno is 0 after a failed write, EIO is returned, so an error is never reported as
        // success.
        if (got < 0 || (got > 0 && !writeAll(out, buffer, static_cast<std::size_t>(got))))
            return errno != 0 ? errno : EIO;
        if (got == 0)
            break;
    }
    if (::fsync(out) != 0)
        return errno;
    struct stat status {};
    // Copies the permission, setuid, setgid and sticky bits and the access and modification times
    // from in. A failing fchmod or futimens does not fail the copy.
    if (::fstat(in, &status) == 0) {
        ::fchmod(out, status.st_mode & 07777);
        const timespec times[2] = {status.st_atim, status.st_mtim};
        ::futimens(out, times);
    }
    return 0;
}

void copyFileKeepingTimes(const std::filesystem::path& source, const std::filesystem::path& target) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        failSystem("o arquivo " + source.string() + " não pôde ser lido", errno);
    ::unlink(target.c_str());
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        failSystem("o arquivo " + target.string() + " não pôde ser criado", error);
    }
    const int error = copyDescriptor(in, out);
    ::close(in);
    ::close(out);
    if (error != 0) {
        ::unlink(target.c_str());
        failSystem("o arquivo " + target.string() + " não pôde ser gravado", error);
    }
}

void linkOrCopy(const std::filesystem::path& source, const std::filesystem::path& target) {
    ::unlink(target.c_str());
    if (::link(source.c_str(), target.c_str()) == 0)
        return;
    copyFileKeepingTimes(source, target);
}

void syncFileSystem(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A path that cannot be opened is skipped silently. syncfs flushes the whole file system that
    // holds the path, and its result is ignored.
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

void makeFolders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        failSystem("a pasta " + folder.string() + " não pôde ser criada", error.value());
}

} // namespace qelm::update
