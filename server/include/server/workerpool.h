#pragma once

#include <server/lanequeue.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qelm::server {

// Threads that run tasks, each with a context of its own made on the thread
// when it starts (for the catalogue server, a catalogue connection and the
// viewer's core over it). Tasks come in two lanes (see LaneQueue).
template <class Context> class WorkerPool final {
public:
    using Task = std::function<void(Context*)>;

    // makeContext runs once on each thread; when it throws, the thread's tasks get a null context.
    WorkerPool(std::size_t threads, std::size_t searchSlots, std::function<std::unique_ptr<Context>()> makeContext)
        : m_queue(searchSlots), m_makeContext(std::move(makeContext)) {
        for (std::size_t i = 0; i < (threads == 0 ? 1 : threads); ++i)
            m_threads.emplace_back([this] { run(); });
    }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool() { stop(); }

    void submit(Lane lane, Task task) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push(lane, std::move(task));
        }
        m_wake.notify_all();
    }

    // Runs every task already submitted, then ends the threads.
    void stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }

private:
    void run() {
        std::unique_ptr<Context> context;
        try {
            context = m_makeContext();
        } catch (...) {
            context.reset();
        }
        std::unique_lock lock(m_mutex);
        for (;;) {
            auto next = m_queue.take();
            if (!next) {
                if (m_stopping && m_queue.empty())
                    return;
                m_wake.wait(lock);
                continue;
            }
            lock.unlock();
            try {
                next->second(context.get());
            } catch (...) {
                // A task answers its own failures; one that escapes must not end the thread.
            }
            lock.lock();
            m_queue.done(next->first);
            // A search slot came free: a thread waiting for one may go on.
            if (next->first == Lane::Search)
                m_wake.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    LaneQueue<Task> m_queue;
    bool m_stopping = false;
    std::function<std::unique_ptr<Context>()> m_makeContext;
    std::vector<std::thread> m_threads;
};

} // namespace qelm::server
