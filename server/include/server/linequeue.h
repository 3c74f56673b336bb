#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qelm::server {

// Lines for a file or a pipe, written by a thread of their own so that the
// threads answering requests never wait for the disc or for a reader of the
// pipe: push() only queues. The queue is bounded in bytes; when it is full the line is
// dropped and counted, and once the queue has room again a line saying how
// many were dropped is written in their place. Whole lines are written one at
// a time, so lines from many threads never mix.
class LineQueue final {
public:
    static constexpr std::size_t kDefaultCapacity = 1 << 20;

    // owned: the descriptor is closed at the end. capacity: bytes of lines waiting at most.
    LineQueue(int fd, bool owned, std::size_t capacity = kDefaultCapacity);
    LineQueue(const LineQueue&) = delete;
    LineQueue& operator=(const LineQueue&) = delete;
    // Writes what is queued for at most the drain time, then gives up on a stream nobody reads.
    ~LineQueue();

    // Queues a line (with its final newline); false when it was dropped.
    bool push(std::string line);
    // Lines dropped so far.
    std::uint64_t dropped() const;
    // Waits (at most timeout) until every queued line is written.
    bool flush(std::chrono::milliseconds timeout);

private:
    struct State;
    static void run(const std::shared_ptr<State>& state);

    // Shared with the writing thread, which may outlive the queue when its stream is stuck.
    std::shared_ptr<State> m_state;
    std::thread m_writer;
};

} // namespace qelm::server
