/*
 * Tracks open connections by an opaque id and cuts the socket of those that wait too long or that
 * push the live count past a limit. A connection is registered by opened, marked busy by
 * requestStarted, made idle again by requestEnded and forgotten by closed. sweep, given the
 * current time, cuts idle connections whose deadline has passed. opened sheds other connections
 * once the live count exceeds limit minus room. All state sits behind one mutex, and m_live counts
 * the tracked entries not yet cut.
 */
#include <server/connectionguard.h>

#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <vector>

namespace qelm::server {

ConnectionGuard::ConnectionGuard(Limits limits, Cut cut) : m_limits(limits), m_cut(std::move(cut)) {
    if (!m_cut)
        m_cut = [](int fd) { ::shutdown(fd, SHUT_RDWR); };
    // A room as large as the limit would make the shedding mark zero or wrap below it, so half the
    // limit is used instead: limit 40 with room 50 becomes room 20, so the mark is 20.
    if (m_limits.room >= m_limits.limit)
        m_limits.room = m_limits.limit / 2;
}

void ConnectionGuard::opened(const void* id, int fd, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    auto [entry, added] = m_connections.try_emplace(id);
    // An id opened again after it was cut counts as live anew, since the cut already took it out
    // of m_live; a repeated open of a live id is not counted twice.
    if (added || entry->second.cut)
        ++m_live;
    // The first deadline is headerTime from now, and since starts at the open, which is the age
    // used when shedding.
    entry->second = Tracked{fd, now + m_limits.headerTime, now, false, false};
    // The connection just opened is spared, so a full guard cuts other connections rather than the
    // newcomer.
    shed(id);
}

void ConnectionGuard::requestStarted(const void* id) {
    std::lock_guard lock(m_mutex);
    auto found = m_connections.find(id);
    if (found != m_connections.end())
        found->second.inRequest = true;
}

void ConnectionGuard::requestEnded(const void* id, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    found->second.inRequest = false;
    found->second.since = now;
    found->second.deadline = now + m_limits.idleTime;
}

void ConnectionGuard::closed(const void* id) {
    std::lock_guard lock(m_mutex);
    auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    // A cut entry was already subtracted from m_live when it was cut.
    if (!found->second.cut)
        --m_live;
    m_connections.erase(found);
}

void ConnectionGuard::sweep(Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    // Connections in a request are never cut by time; a cut entry stays in the map, uncounted,
    // until closed removes it.
    for (auto& [id, tracked] : m_connections)
        if (!tracked.cut && !tracked.inRequest && now >= tracked.deadline) {
            tracked.cut = true;
            --m_live;
            m_cut(tracked.fd);
        }
}

std::size_t ConnectionGuard::count() const {
    std::lock_guard lock(m_mutex);
    return m_live;
}

void ConnectionGuard::shed(const void* spare) {
    // With limit 100 and room 10, shedding starts once 91 are live and cuts back down to 90.
    const std::size_t mark = m_limits.limit - m_limits.room;
    if (m_live <= mark)
        return;
    // Waiting for a request before those being answered; within each, the oldest first.
    std::vector<Tracked*> order;
    order.reserve(m_connections.size());
    for (auto& [id, tracked] : m_connections)
        if (!tracked.cut && id != spare)
            order.push_back(&tracked);
    // Entries not in a request sort before busy ones; among equals, the smaller since, meaning the
    // earlier open or last request end, comes first.
    std::sort(order.begin(), order.end(), [](const Tracked* a, const Tracked* b) {
        if (a->inRequest != b->inRequest)
            return !a->inRequest;
        return a->since < b->since;
    });
    for (Tracked* tracked : order) {
        if (m_live <= mark)
            break;
        tracked->cut = true;
        --m_live;
        m_cut(tracked->fd);
    }
}

// Raises the soft open-file limit to the hard one when allowed, then derives the connection limit
// from the soft limit read back afterwards.
ConnectionGuard::Limits connectionLimits() {
    rlimit files{};
    ConnectionGuard::Limits limits;
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        if (files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &files);
            ::getrlimit(RLIMIT_NOFILE, &files);
        }
        // The usable count is half of what is left after 64 descriptors are kept back: 1024 gives
        // (1024 - 64) / 2 = 480, and a soft limit of 128 or less gives 32. The result is capped at
        // 10000.
        const rlim_t usable = files.rlim_cur > 128 ? (files.rlim_cur - 64) / 2 : 32;
        limits.limit = static_cast<std::size_t>(std::min<rlim_t>(usable, 10000));
    }
    // Room is a tenth of the limit but at least 4; if getrlimit fails, the limit keeps its
    // default.
    limits.room = std::max<std::size_t>(limits.limit / 10, 4);
    return limits;
}

} // namespace qelm::server
