#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>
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
// error. Lines of several threads never mix.
class AccessLog final {
public:
    // Off.
    AccessLog() = default;
    // "-" is standard error; throws std::runtime_error when the file cannot be opened.
    explicit AccessLog(const std::string& destination);
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;
    ~AccessLog();

    bool enabled() const { return m_fd >= 0; }
    void write(const LogEntry& entry);

private:
    int m_fd = -1;
    bool m_owned = false;
    std::mutex m_mutex;
};

} // namespace qelm::server
