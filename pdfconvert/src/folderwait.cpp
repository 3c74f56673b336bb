/*
 * Tests a caller's condition until a deadline, sleeping between tests on an inotify watch of one
 * folder. A created, written, closed or moved-in entry wakes the wait early. Each sleep is capped
 * at kRecheck, so changes that are never reported are still noticed within that time. When the
 * watch cannot be set up, the same loop sleeps fixed slices instead.
 */
#include "folderwait.h"

#include <algorithm>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace qelm::kestrin {

namespace {

using Clock = std::chrono::steady_clock;

// How often the condition is tested when no change is reported.
constexpr std::chrono::milliseconds kRecheck{25};

class FolderChanges final {
public:
    // The descriptor is non-blocking so that drain's read loop stops once the queue is empty. An
    // empty folder name watches the current folder.
    explicit FolderChanges(const std::string& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, folder.empty() ? "." : folder.c_str(),
                                             IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY) < 0) {
            ::close(m_fd);
            // A failed watch leaves m_fd at -1, and await then falls back to plain sleeping.
            m_fd = -1;
        }
    }
    ~FolderChanges() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // Waits until something changes or `longest` has passed.
    void await(std::chrono::milliseconds longest) {
        if (m_fd < 0) {
            ::poll(nullptr, 0, static_cast<int>(longest.count()));
            return;
        }
        pollfd changes{m_fd, POLLIN, 0};
        if (::poll(&changes, 1, static_cast<int>(longest.count())) > 0)
            drain();
    }

private:
    void drain() {
        // The buffer is aligned for inotify records, but its contents are never looked at; only
        // the wake-up matters.
        alignas(inotify_event) char buffer[4096];
        while (::read(m_fd, buffer, sizeof buffer) > 0) {
        }
    }

    int m_fd = -1;
};

} // namespace

bool waitInFolder(const std::string& folder, const std::function<bool()>& ready, std::chrono::milliseconds bound) {
    // A condition that already holds costs no inotify set-up.
    if (ready())
        return true;
    // Watching starts before the next test, so a change between the two is not missed.
    FolderChanges changes(folder);
    const Clock::time_point deadline = Clock::now() + bound;
    for (;;) {
        if (ready())
            return true;
        // duration_cast truncates, so 9.7 ms left reads as 9.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        // The added millisecond covers the truncation, so the last sleep reaches past the
        // deadline. With 10 ms left it sleeps up to 11; with 200 ms left it sleeps up to 25. The
        // next pass then tests once more before giving up.
        changes.await(std::min(left + std::chrono::milliseconds(1), kRecheck));
    }
}

} // namespace qelm::kestrin
