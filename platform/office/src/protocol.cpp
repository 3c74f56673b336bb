/*
 * Frames a message as a line with its field count, then each field as a line with its length
 * followed by its bytes. MessageReader parses these frames as input arrives in pieces, and Channel
 * sends them on one descriptor and receives them on another, with an optional deadline on
 * receiving.
 */
#include "protocol.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace qelm::office::protocol {

std::string encode(const Message& message) {
    // {"open", "a b"} encodes as "2\n4\nopen3\na b".
    std::string out = std::to_string(message.size()) + "\n";
    for (const std::string& field : message) {
        out += std::to_string(field.size());
        out += '\n';
        out += field;
    }
    return out;
}

void MessageReader::feed(const char* data, std::size_t size) {
    // Once the reader is malformed, input is dropped and it stays malformed.
    if (!m_malformed)
        m_buffer.append(data, size);
}

// Reads a decimal number ended by a newline at position; nullopt when more bytes
// are needed. Bad input marks the reader malformed.
std::optional<std::size_t> MessageReader::number(std::size_t& position) {
    std::size_t value = 0;
    std::size_t digits = 0;
    for (std::size_t i = position; i < m_buffer.size(); ++i) {
        const char c = m_buffer[i];
        if (c == '\n') {
            // A bare newline with no digits is malformed.
            if (digits == 0)
                break;
            position = i + 1;
            return value;
        }
        // Allowing at most nine digits keeps the value below 10^9, so it cannot overflow.
        if (c < '0' || c > '9' || ++digits > 9)
            break;
        value = value * 10 + static_cast<std::size_t>(c - '0');
        // The digits run to the end of the buffer without a newline, so more bytes are needed.
        if (i + 1 == m_buffer.size())
            return std::nullopt;
    }
    // This is reached either after a bad byte or when position is already at the buffer's end;
    // only the first case marks the reader malformed.
    if (position < m_buffer.size())
        m_malformed = true;
    return std::nullopt;
}

std::optional<Message> MessageReader::next() {
    if (m_malformed)
        return std::nullopt;
    // Parsing restarts at the buffer's start on each call. Nothing is consumed until a whole
    // message is present, and then its bytes are erased.
    std::size_t position = 0;
    const std::optional<std::size_t> count = number(position);
    if (!count)
        return std::nullopt;
    if (*count > kMaxFields) {
        m_malformed = true;
        return std::nullopt;
    }
    Message message;
    for (std::size_t i = 0; i < *count; ++i) {
        const std::optional<std::size_t> length = number(position);
        if (!length)
            return std::nullopt;
        if (*length > kMaxFieldLength) {
            m_malformed = true;
            return std::nullopt;
        }
        // This subtraction cannot wrap, because number() never leaves position past the buffer's
        // size.
        if (m_buffer.size() - position < *length)
            return std::nullopt;
        message.push_back(m_buffer.substr(position, *length));
        position += *length;
    }
    m_buffer.erase(0, position);
    return message;
}

namespace {

// Writes everything with SIGPIPE held back, so a vanished reader is an error
// return and not the death of this process.
bool writeAll(int fd, const std::string& bytes) {
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // Blocking SIGPIPE in this thread makes a write to a closed reader fail with EPIPE.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    // Records whether a SIGPIPE was already pending, so that only one raised by these writes is
    // consumed.
    const bool wasPending = sigismember(&pendingBefore, SIGPIPE) == 1;

    bool ok = true;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is also treated as a failure, so the loop cannot spin forever.
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // After a failure, a SIGPIPE left pending by these writes is taken off with a zero timeout
    // before the old mask is restored, so it is not delivered then.
    if (!ok && !wasPending) {
        const timespec zero{};
        while (sigtimedwait(&pipeSignal, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

int millisecondsUntil(const std::optional<std::chrono::steady_clock::time_point>& deadline) {
    if (!deadline)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    // Rounding up keeps poll from waking just before the deadline. A deadline already past gives
    // 0, so poll returns at once. Long waits are capped at 2^30 ms to fit in an int, and no
    // deadline gives -1, which waits without bound.
    return left.count() < 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

} // namespace

bool Channel::send(const Message& message) {
    return writeAll(m_writeFd, encode(message));
}

ReceiveStatus Channel::receive(Message& message, std::optional<std::chrono::steady_clock::time_point> deadline) {
    for (;;) {
        // Messages already buffered are returned before reading more, so one read that holds
        // several messages serves several calls.
        if (std::optional<Message> ready = m_reader.next()) {
            message = std::move(*ready);
            return ReceiveStatus::Message;
        }
        if (m_reader.malformed())
            return ReceiveStatus::Malformed;
        pollfd entry{m_readFd, POLLIN, 0};
        const int polled = ::poll(&entry, 1, millisecondsUntil(deadline));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0)
            return ReceiveStatus::Closed;
        // A result of 0 means the deadline passed with nothing to read.
        if (polled == 0)
            return ReceiveStatus::TimedOut;
        char chunk[16384];
        const ssize_t n = ::read(m_readFd, chunk, sizeof chunk);
        // An interrupted or would-block read goes back to the buffer check and poll.
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // A read of 0 means the other end was closed.
        if (n <= 0)
            return ReceiveStatus::Closed;
        m_reader.feed(chunk, static_cast<std::size_t>(n));
    }
}

} // namespace qelm::office::protocol
