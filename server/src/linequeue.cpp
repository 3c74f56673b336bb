#include <server/linequeue.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qelm::server {

struct LineQueue::State {
    int fd = -1;
    bool owned = false;
    std::size_t capacity = 0;
    std::mutex mutex;
    std::condition_variable wake;    // a line came, or the end
    std::condition_variable written; // the queue went empty
    std::deque<std::string> lines;
    std::size_t queuedBytes = 0;
    std::uint64_t dropped = 0;
    std::uint64_t reported = 0; // of the dropped lines, those already told about
    bool writing = false;
    bool stopping = false;

    ~State() {
        if (owned && fd >= 0)
            ::close(fd);
    }
};

namespace {

// Writes the whole line; false when the stream failed (a full disc, a closed pipe) or the queue
// is being ended while the stream does not take more.
bool writeLine(int fd, const std::string& line, const bool& stopping, std::mutex& mutex) {
    std::size_t done = 0;
    while (done < line.size()) {
        pollfd ready{fd, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, 200);
        if (polled < 0 && errno != EINTR)
            return false;
        if (polled <= 0) {
            std::lock_guard lock(mutex);
            if (stopping)
                return false;
            continue;
        }
        ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

LineQueue::LineQueue(int fd, bool owned, std::size_t capacity) : m_state(std::make_shared<State>()) {
    m_state->fd = fd;
    m_state->owned = owned;
    m_state->capacity = capacity == 0 ? 1 : capacity;
    m_writer = std::thread([state = m_state] { run(state); });
}

LineQueue::~LineQueue() {
    flush(std::chrono::milliseconds(1000));
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    // A writer stuck on a pipe nobody reads must not hold up the end of the program; it owns
    // its share of the state and ends at its next look at the stream.
    m_writer.detach();
}

bool LineQueue::push(std::string line) {
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopping || m_state->queuedBytes + line.size() > m_state->capacity) {
            ++m_state->dropped;
            return false;
        }
        m_state->queuedBytes += line.size();
        m_state->lines.push_back(std::move(line));
    }
    m_state->wake.notify_one();
    return true;
}

std::uint64_t LineQueue::dropped() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->dropped;
}

bool LineQueue::flush(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_state->mutex);
    return m_state->written.wait_for(lock, timeout, [this] {
        return m_state->lines.empty() && !m_state->writing && m_state->reported == m_state->dropped;
    });
}

void LineQueue::run(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        if (state->lines.empty() && state->reported != state->dropped) {
            // The queue has room again: say how many lines were lost, where they would have been.
            const std::uint64_t lost = state->dropped - state->reported;
            state->reported = state->dropped;
            state->lines.push_back("qelmserve: " + std::to_string(lost) +
                                   " log lines were dropped: the log was not being written fast enough\n");
        }
        if (state->lines.empty()) {
            state->written.notify_all();
            if (state->stopping)
                return;
            state->wake.wait(lock);
            continue;
        }
        std::string line = std::move(state->lines.front());
        state->lines.pop_front();
        state->queuedBytes -= std::min(state->queuedBytes, line.size());
        state->writing = true;
        lock.unlock();
        const bool ok = writeLine(state->fd, line, state->stopping, state->mutex);
        lock.lock();
        state->writing = false;
        if (!ok && state->stopping)
            return;
    }
}

} // namespace qelm::server
