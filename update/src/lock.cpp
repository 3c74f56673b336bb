/*
 * Holds an exclusive flock on a lock file for the object's lifetime, so that only one update runs
 * at a time. The constructor polls every 100 ms, calls busy once when another process holds the
 * lock, and throws Cancelled if the flag is raised while waiting. Closing the descriptor in the
 * destructor releases the lock.
 */
#include <update/lock.h>

#include <update/failure.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace qelm::update {

UpdateLock::UpdateLock(const std::filesystem::path& file, const std::function<void()>& busy,
                       const std::atomic<bool>* cancel) {
    m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (m_fd < 0)
        failSystem("a trava " + file.string() + " não pôde ser aberta", errno);
    bool told = false;
    // LOCK_NB keeps each attempt from blocking, so that cancellation can be checked between
    // attempts.
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const int error = errno;
            ::close(m_fd);
            failSystem("a trava " + file.string() + " não pôde ser tomada", error);
        }
        if (!told && busy)
            busy();
        told = true;
        if (cancel && cancel->load()) {
            ::close(m_fd);
            throw Cancelled();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

UpdateLock::~UpdateLock() {
    ::close(m_fd);
}

} // namespace qelm::update
