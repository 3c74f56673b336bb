#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace qelm::server {

// What the people who run the server watch, in the Prometheus text format
// ("/metricas"): requests by status and page kind, how long answers took,
// connections refused by the limits, searches waiting for a thread, and
// failures to open the catalogue. Thread-safe.
class Metrics final {
public:
    // Upper bounds of the latency histogram's buckets, in seconds.
    static constexpr std::array<double, 12> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                        0.1,   0.25,   0.5,   1,    2.5,   10};

    // One answered request: the kind of address ("pagina", "api", "arquivo", ...), its status, its time.
    void request(std::string_view kind, int status, double seconds);
    void refusedConnection() { ++m_refused; }
    void catalogOpenFailed() { ++m_openFailures; }

    std::uint64_t refusedConnections() const { return m_refused; }

    // The text of "/metricas"; searchesWaiting: the search lane's queue now.
    std::string render(std::size_t searchesWaiting) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, int>, std::uint64_t> m_requests;
    std::array<std::uint64_t, kBuckets.size()> m_buckets{}; // not cumulative here
    std::uint64_t m_count = 0;
    double m_sum = 0;
    std::atomic<std::uint64_t> m_refused{0};
    std::atomic<std::uint64_t> m_openFailures{0};
};

} // namespace qelm::server
