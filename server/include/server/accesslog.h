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
    std::string referer;     // the Referer header; empty when none was sent
    std::string userAgent;   // the User-Agent header; empty when none was sent
};

// How each request is written: the common log format, the combined one (the
// common one followed by "REFERER" "USER-AGENT", as web servers write it), or one
// JSON object a line.
enum class LogFormat { Common, Combined, Json };

// The entry in the common log format:
// 127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] "GET /tp.html HTTP/1.1" 200 2326
// Quotes, backslashes and control bytes of the request line are escaped (\" \\ \xNN)
// so that one request is always one line.
// In the combined format the two header values follow, quoted and escaped the same way ("-" when
// absent). In JSON: {"cliente","data" (UTC, ISO 8601),"metodo","alvo","versao","status","bytes",
// "referer","agente"}, bytes that are not UTF-8 written as U+FFFD.
std::string formatLogLine(const LogEntry& entry, LogFormat format = LogFormat::Common);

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
    void setFormat(LogFormat format) { m_format = format; }
    LogFormat format() const { return m_format; }
    // Lines dropped because the queue was full.
    std::uint64_t dropped() const { return m_queue ? m_queue->dropped() : 0; }

private:
    std::shared_ptr<LineQueue> m_queue;
    LogFormat m_format = LogFormat::Common;
};

} // namespace qelm::server
