#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace qelm::server {

// Keeps slow and idle clients from taking every connection. The HTTP
// library's own timeout counts from the last byte received, so a client that
// trickles a byte of its request now and then is held for ever, and a few
// hundred addresses doing so leave no connection for anyone else. Here:
// - a request's header must arrive whole within headerTime of the connection
//   opening (and the next request of a kept-alive connection within idleTime
//   of the last answer), however the bytes trickle in;
// - the connections stay below `limit - room`: a new connection past that
//   mark sheds the oldest ones waiting for a request first, then the oldest
//   still being answered, so new clients always find room.
// A connection is cut by shutting its socket down; the library then sees it
// end and closes it as usual. Thread-safe.
class ConnectionGuard final {
public:
    using Clock = std::chrono::steady_clock;
    using Cut = std::function<void(int fd)>;

    struct Limits {
        std::size_t limit = 1000;
        std::size_t room = 100;
        std::chrono::milliseconds headerTime{10000};
        std::chrono::milliseconds idleTime{30000};
    };

    // cut: how a connection's socket is ended (shutdown by default).
    explicit ConnectionGuard(Limits limits, Cut cut = {});

    // The connections of the library, by its handle and socket.
    void opened(const void* id, int fd, Clock::time_point now = Clock::now());
    void requestStarted(const void* id);
    void requestEnded(const void* id, Clock::time_point now = Clock::now());
    void closed(const void* id);
    // Cuts the connections whose request header did not come in time.
    void sweep(Clock::time_point now = Clock::now());

    std::size_t count() const;
    const Limits& limits() const { return m_limits; }

private:
    struct Tracked {
        int fd = -1;
        Clock::time_point deadline; // for the whole request header
        Clock::time_point since;    // opened, or the last request started
        bool inRequest = false;
        bool cut = false;
    };
    void shed(const void* spare); // under the mutex; never the connection just opened

    Limits m_limits;
    Cut m_cut;
    mutable std::mutex m_mutex;
    std::unordered_map<const void*, Tracked> m_connections;
    std::size_t m_live = 0; // not yet cut
};

// The connection limit for this process: raises the soft limit of open files
// to the hard one and keeps a second descriptor per connection (a file being
// sent) plus some for the catalogue and the log.
ConnectionGuard::Limits connectionLimits();

} // namespace qelm::server
