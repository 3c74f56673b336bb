/*
 * Writes a generated page as Windows-1252 text ending in CRLF. Normally it creates a temporary
 * file beside the target, writes every byte, then renames it over the target. While a PageCapture
 * is alive on the current thread, the bytes are kept in that capture instead and nothing touches
 * the disk. Captures nest: each constructor makes itself the thread's current capture and its
 * destructor restores the previous one, so they must end in reverse order of creation. Any failure
 * throws ViewerError, built from the path and the errno value.
 */
#include <viewer/pagefile.h>
#include <viewer/viewererror.h>

#include <shell/failuretext.h>
#include <text/windows1252.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace qelm::viewer {

namespace {

[[noreturn]] void fail(const std::string& path, int error) {
    throw ViewerError(shell::fileFailureText("gravar a página", path, std::error_code(error, std::generic_category())));
}

// Loops over short writes and retries on EINTR; a write that returns zero counts as failure, so
// the loop cannot spin forever.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A new file beside the page, with the mode of any new file; -1 and errno when none can be made.
int createTemporary(const std::string& path, std::string& temp) {
    // The name combines the process id with a counter shared by all threads. O_EXCL turns an
    // existing name into EEXIST, which tries the next number, up to 100 times; any other error
    // returns at once.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

thread_local PageCapture* t_capture = nullptr;

} // namespace

PageCapture::PageCapture() : m_previous(t_capture) {
    t_capture = this;
}

PageCapture::~PageCapture() {
    t_capture = m_previous;
}

const std::string* PageCapture::page(const std::string& path) const {
    auto found = m_pages.find(path);
    return found == m_pages.end() ? nullptr : &found->second;
}

std::string PageCapture::take(const std::string& path) {
    auto found = m_pages.find(path);
    if (found == m_pages.end())
        return {};
    std::string bytes = std::move(found->second);
    m_pages.erase(found);
    return bytes;
}

void writePageFile(const std::string& path, std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + kCrLf.size());
    qelm::text::appendWindows1252(bytes, text);
    bytes += kCrLf;
    if (t_capture) {
        // A later write to the same path replaces the bytes captured earlier.
        t_capture->m_pages[path] = std::move(bytes);
        return;
    }

    std::string temp;
    int fd = createTemporary(path, temp);
    if (fd < 0)
        fail(path, errno);
    bool written = writeAll(fd, bytes);
    // errno is read straight after the write, because close can change it.
    int error = errno;
    // A close failure is reported only when the write succeeded, so the first error is the one
    // reported.
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    // The rename replaces the page in one step, so a reader sees either the old page or the whole
    // new one.
    if (written && std::rename(temp.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    // The temporary file is removed on any failure, so no stray files are left beside the page.
    if (!written) {
        ::unlink(temp.c_str());
        fail(path, error);
    }
}

} // namespace qelm::viewer
