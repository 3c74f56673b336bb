/*
 * Turns each finished request into one text line in the shape of the common log format (client,
 * two dashes, date, the quoted request line, status and byte count) and appends it to a log file.
 * The AccessLog opens the file once, and write formats an entry and hands the line to a LineQueue
 * that owns the descriptor.
 */
#include <server/accesslog.h>
#include <server/httpdate.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qelm::server {

namespace {

// Escapes the quoted request fields so that a target cannot close the quotes or begin a new log
// line: a quote or backslash gets a backslash before it, a control byte or DEL becomes "\x" and
// two lower-case hex digits (a line feed, 0x0A, is written "\x0a"), and bytes from 0x80 up pass as
// they are.
void appendEscaped(std::string& out, std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kDigits[c >> 4];
            out += kDigits[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
}

} // namespace

std::string formatLogLine(const LogEntry& entry) {
    // A request with no known client address still fills the first field, with "-".
    std::string line = entry.client.empty() ? "-" : entry.client;
    line += " - - ";
    line += formatLogDate(entry.received);
    line += " \"";
    appendEscaped(line, entry.method);
    line += ' ';
    appendEscaped(line, entry.target);
    line += ' ';
    appendEscaped(line, entry.version);
    line += "\" ";
    line += std::to_string(entry.status);
    line += ' ';
    // No body is logged as "-" rather than "0", as the format writes it.
    line += entry.bytes == 0 ? std::string("-") : std::to_string(entry.bytes);
    line += '\n';
    return line;
}

AccessLog::AccessLog(const std::string& file) {
    // O_APPEND puts each write at the file's end, O_CREAT makes a missing file with mode 0644, and
    // O_CLOEXEC keeps the descriptor out of child processes.
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("the access log '" + file + "' cannot be opened: " + std::strerror(errno));
    m_queue = std::make_shared<LineQueue>(fd, true);
}

void AccessLog::write(const LogEntry& entry) {
    // An AccessLog without a queue drops the entry quietly.
    if (m_queue)
        m_queue->push(formatLogLine(entry));
}

} // namespace qelm::server
