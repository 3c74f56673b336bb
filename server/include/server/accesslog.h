#pragma once

#include <server/linequeue.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace qelm::server {

// One answered request, as the access log records it.
struct LogEntry {
    std::string client; // the client's address
    std::time_t received = 0;
    std::string method;
    std::string target;  // as the client sent it
    std::string version; // "HTTP/1.1"
    int status = 0;
    std::uint64_t bytes = 0; // body bytes sent
};

// The entry in the common log format:
// 127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] "GET /tp.html HTTP/1.1" 200 2326
// Quotes, backslashes and control bytes of the request line are escaped (\" \\ \xNN)
// so that one request is always one line.
std::string formatLogLine(const LogEntry& entry);

// The access log: one line per request to a file (appended) or to standard
// error, through a queue written by a thread of its own (see LineQueue), so a
// slow disc or a pipe nobody reads never holds up an answer. Lines of several
// threads never mix.
class AccessLog final {
public:
    // Off.
    AccessLog() = default;
    // To a file; throws std::runtime_error when the file cannot be opened.
    explicit AccessLog(const std::string& file);
    // To a queue shared with other lines (standard error, with the server's messages).
    explicit AccessLog(std::shared_ptr<LineQueue> queue) : m_queue(std::move(queue)) {}

    bool enabled() const { return m_queue != nullptr; }
    void write(const LogEntry& entry);
    // Lines dropped because the queue was full.
    std::uint64_t dropped() const { return m_queue ? m_queue->dropped() : 0; }

private:
    std::shared_ptr<LineQueue> m_queue;
};

} // namespace qelm::server
