/*
 * A small HTTP client for end-to-end tests, built on raw POSIX sockets. Connection opens one TCP
 * connection in its constructor, choosing IPv6 when the address holds a ':'. sendBytes pushes the
 * request out unchanged. readAnswer parses one response from m_buffer, which fill tops up one recv
 * at a time until a shared deadline. Bytes past the end of one answer stay in m_buffer for the
 * next readAnswer on the same connection. request and get open a fresh connection per call and ask
 * the server to close it afterwards.
 */
#pragma once

// A plain HTTP client for the end-to-end tests: the request goes out byte for
// byte as written (no normalising of "..", no escaping), so the tests can send
// what hostile clients send; the answer is read whole.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qelm::server::test {

// When no blank line ends the headers before the deadline or the close, the answer keeps status 0,
// empty headers and closed set to true.
struct Answer {
    int status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    bool closed = false; // the connection ended without an answer

    // An absent header and an empty one both come back as an empty string, so callers cannot tell
    // them apart.
    std::string header(const std::string& name) const {
        auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

class Connection final {
public:
    // If connect fails, m_fd becomes -1, so connected() reports false and the destructor has
    // nothing to close.
    explicit Connection(std::uint16_t port, const char* address = "127.0.0.1") {
        bool ipv6 = std::string_view(address).find(':') != std::string_view::npos;
        m_fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_storage storage{};
        socklen_t size = 0;
        if (ipv6) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(port);
            ::inet_pton(AF_INET6, address, &in6->sin6_addr);
            size = sizeof(sockaddr_in6);
        } else {
            auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
            in4->sin_family = AF_INET;
            in4->sin_port = htons(port);
            ::inet_pton(AF_INET, address, &in4->sin_addr);
            size = sizeof(sockaddr_in);
        }
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&storage), size) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Connection() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The object owns its descriptor; a copy would close the same descriptor twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool connected() const { return m_fd >= 0; }

    // Loops because send may accept only part of the bytes. MSG_NOSIGNAL makes a write to a closed
    // peer return an error instead of raising SIGPIPE in the test process. A return of 0 or an
    // error gives false.
    bool sendBytes(std::string_view bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Waits until the server closes the connection (true) or the time runs out (false);
    // anything the server sends meanwhile is kept in received().
    bool waitForClose(std::chrono::milliseconds timeout) {
        // A poll that times out or fails just loops back to check the deadline again. recv
        // returning 0 (an orderly close) or an error counts as closed.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd poller{m_fd, POLLIN, 0};
            if (::poll(&poller, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[4096];
            ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return true;
            m_buffer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    const std::string& received() const { return m_buffer; }

    // Whether anything of an answer has arrived (without waiting).
    bool answerStarted() {
        // Checks buffered bytes first, then a zero-timeout poll. A peer's close also makes the
        // socket readable, so true can also mean the server hung up.
        if (!m_buffer.empty())
            return true;
        pollfd poller{m_fd, POLLIN, 0};
        return ::poll(&poller, 1, 0) > 0;
    }

    // Reads one answer; head: the request was HEAD (no body follows the headers).
    Answer readAnswer(bool head = false, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        Answer answer;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::size_t end;
        while ((end = m_buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!fill(deadline)) {
                answer.closed = true;
                return answer;
            }
        }
        std::string headText = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 4);
        std::size_t lineEnd = headText.find("\r\n");
        std::string statusLine = headText.substr(0, lineEnd);
        // Takes the three characters after "HTTP/1.1 ", so "HTTP/1.1 404 Not Found" gives 404. A
        // status line shorter than 12 characters leaves status at 0.
        if (statusLine.size() >= 12)
            answer.status = std::stoi(statusLine.substr(9, 3));
        std::size_t at = lineEnd == std::string::npos ? headText.size() : lineEnd + 2;
        while (at < headText.size()) {
            std::size_t next = headText.find("\r\n", at);
            if (next == std::string::npos)
                next = headText.size();
            std::string line = headText.substr(at, next - at);
            std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                // Names are lower-cased for lookup. A repeated header keeps only its last value,
                // since the map entry is overwritten. Leading spaces of the value are skipped;
                // trailing ones are kept.
                for (char& c : name)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                std::size_t valueStart = line.find_first_not_of(' ', colon + 1);
                answer.headers[name] = valueStart == std::string::npos ? "" : line.substr(valueStart);
            }
            at = next + 2;
        }
        // HEAD, 304 and 204 answers carry no body, so reading stops at the headers.
        if (head || answer.status == 304 || answer.status == 204)
            return answer;
        std::string length = answer.header("content-length");
        if (!length.empty()) {
            // Reads until the declared length is buffered or fill fails. An early close therefore
            // yields a short body. Bytes beyond the length stay buffered for the next answer.
            std::size_t size = std::stoul(length);
            while (m_buffer.size() < size && fill(deadline)) {
            }
            answer.body = m_buffer.substr(0, size);
            m_buffer.erase(0, std::min(size, m_buffer.size()));
        } else {
            // Without a length, the body runs until the server closes or the deadline passes. On a
            // keep-alive connection this waits out the whole timeout.
            while (fill(deadline)) {
            }
            answer.body = std::move(m_buffer);
            m_buffer.clear();
        }
        return answer;
    }

private:
    // One poll plus at most one recv. Returns false once the deadline has passed, on a poll
    // timeout or error, or when recv reports close or error.
    bool fill(std::chrono::steady_clock::time_point deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd poller{m_fd, POLLIN, 0};
        if (::poll(&poller, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[16384];
        ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        m_buffer.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int m_fd = -1;
    // Bytes received but not yet consumed by readAnswer; they can span the end of one answer and
    // the start of the next.
    std::string m_buffer;
};

// One request on a connection of its own. extraHeaders: lines each ending in CR LF.
inline Answer request(std::uint16_t port, const std::string& method, const std::string& target,
                      const std::string& extraHeaders = {}) {
    Connection connection(port);
    // A failed connect is reported as a closed answer with status 0, the same shape readAnswer
    // gives when nothing arrives.
    if (!connection.connected())
        return {0, {}, {}, true};
    // Connection: close makes the server end the connection after answering, which is what lets a
    // body without a Content-Length finish reading.
    connection.sendBytes(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                         extraHeaders + "\r\n");
    return connection.readAnswer(method == "HEAD");
}

inline Answer get(std::uint16_t port, const std::string& target, const std::string& extraHeaders = {}) {
    return request(port, "GET", target, extraHeaders);
}

} // namespace qelm::server::test
