#include <server/accesslog.h>
#include <server/httpdate.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace qelm::server {

namespace {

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

namespace {

std::string jsonLogLine(const LogEntry& entry) {
    char date[32];
    std::tm utc{};
    ::gmtime_r(&entry.received, &utc);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &utc);
    const nlohmann::json line = {
        {"cliente", entry.client},  {"data", date},           {"metodo", entry.method}, {"alvo", entry.target},
        {"versao", entry.version},  {"status", entry.status}, {"bytes", entry.bytes},   {"referer", entry.referer},
        {"agente", entry.userAgent}};
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

void appendQuotedHeader(std::string& line, const std::string& value) {
    if (value.empty()) {
        line += "\"-\"";
        return;
    }
    line += '"';
    appendEscaped(line, value);
    line += '"';
}

} // namespace

std::string formatLogLine(const LogEntry& entry, LogFormat format) {
    if (format == LogFormat::Json)
        return jsonLogLine(entry);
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
    line += entry.bytes == 0 ? std::string("-") : std::to_string(entry.bytes);
    if (format == LogFormat::Combined) {
        line += ' ';
        appendQuotedHeader(line, entry.referer);
        line += ' ';
        appendQuotedHeader(line, entry.userAgent);
    }
    line += '\n';
    return line;
}

AccessLog::AccessLog(const std::string& file) {
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("the access log '" + file + "' cannot be opened: " + std::strerror(errno));
    m_queue = std::make_shared<LineQueue>(fd, true);
}

void AccessLog::write(const LogEntry& entry) {
    if (m_queue)
        m_queue->push(formatLogLine(entry, m_format));
}

} // namespace qelm::server
