#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The conversation between the supervisor and its office worker: each message
// is a list of text fields, sent as the field count and then each field as its
// length and its bytes ("2\n4\nload" ...), so paths may hold any byte.
namespace qelm::office::protocol {

using Message = std::vector<std::string>;

inline constexpr std::size_t kMaxFields = 64;
inline constexpr std::size_t kMaxFieldLength = 1 << 20;

std::string encode(const Message& message);

// Collects bytes as they arrive and hands out whole messages.
class MessageReader final {
public:
    void feed(const char* data, std::size_t size);
    // The next whole message, if one has arrived. After bad input, nothing ever again.
    std::optional<Message> next();
    bool malformed() const { return m_malformed; }

private:
    std::optional<std::size_t> number(std::size_t& position);

    std::string m_buffer;
    bool m_malformed = false;
};

enum class ReceiveStatus { Message, Closed, TimedOut, Malformed };

// Both ends of one side of the conversation: requests go out on one pipe,
// answers come back on the other.
class Channel final {
public:
    Channel(int readFd, int writeFd) : m_readFd(readFd), m_writeFd(writeFd) {}

    // False when the other side is gone (never raises SIGPIPE).
    bool send(const Message& message);
    // Waits for the next message until the deadline (no deadline: waits as long as it takes).
    ReceiveStatus receive(Message& message,
                          std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

private:
    int m_readFd = -1;
    int m_writeFd = -1;
    MessageReader m_reader;
};

} // namespace qelm::office::protocol
