#pragma once

// Documents converted side by side. Each slot is a thread with office
// applications of its own (its own worker process), set up when the pool is
// made and released when it ends, on that thread: a worker started by a
// thread ends with it. The slots take documents one at a time and say what
// they do (status lines) and how each ended as events, in the order they
// happen; the thread that made the pool hands out the documents and reads
// the events, and may run its own events (a window's) while it waits.

#include "applications.h"
#include "documentconverter.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qelm::kestrin {

// How the thread that reads the pool's events waits for them.
class EventWaiter {
public:
    // From any thread: something has arrived.
    virtual void notify() = 0;
    // On the reading thread: returns once ready() holds, asking again after each notify().
    virtual void waitUntil(const std::function<bool()>& ready) = 0;

protected:
    ~EventWaiter() = default;
};

struct ConversionJob {
    std::size_t ticket = 0; // the caller's number for the document
    ConversionNames names;
    std::string source;
    std::string target;
};

struct PoolEvent {
    enum class Kind { Status, Finished };
    Kind kind = Kind::Status;
    std::size_t ticket = 0;
    std::string status;       // Status: the line the conversion shows
    bool converted = false;   // Finished: what ConvertDocument returned
    std::exception_ptr error; // Finished: the error it passed on, if any
};

class ConversionPool final {
public:
    using ApplicationsMaker = std::function<std::unique_ptr<Applications>()>;

    // Starts `slots` threads (at least one); each makes its applications and sets them up at once.
    ConversionPool(int slots, ApplicationsMaker make, std::chrono::milliseconds logWait, EventWaiter& waiter);
    // The slots finish the document they hold (its events are dropped), release their applications and end.
    ~ConversionPool();
    ConversionPool(const ConversionPool&) = delete;
    ConversionPool& operator=(const ConversionPool&) = delete;

    // Waits until every slot is set up; then throws the error of the first
    // slot (in slot order) whose set-up failed, if any.
    void awaitReady();
    int size() const { return static_cast<int>(m_threads.size()); }
    bool hasIdleSlot() const;
    // Hands a document to an idle slot.
    void submit(ConversionJob job);
    // The next event, waiting for it. Call only while a document is out or an event is pending.
    PoolEvent next();

private:
    class Slot;
    void runSlot(std::size_t slot);
    void post(PoolEvent event);

    ApplicationsMaker m_make;
    std::chrono::milliseconds m_logWait;
    EventWaiter& m_waiter;

    mutable std::mutex m_mutex;
    std::condition_variable m_jobArrived;
    std::deque<ConversionJob> m_jobs;
    std::deque<PoolEvent> m_events;
    std::vector<std::exception_ptr> m_setUpErrors;
    int m_setUp = 0;
    int m_busy = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace qelm::kestrin
