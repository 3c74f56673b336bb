#pragma once

#include <server/lanequeue.h>

#include <chrono>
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

    // makeContext runs on each thread when it starts; when it throws, it is tried again before a
    // later task (at most once per retryDelay), and meanwhile the thread's tasks get a null context.
    WorkerPool(std::size_t threads, std::size_t searchSlots, std::function<std::unique_ptr<Context>()> makeContext,
               std::chrono::milliseconds retryDelay = std::chrono::milliseconds(500))
        : m_queue(searchSlots), m_makeContext(std::move(makeContext)), m_retryDelay(retryDelay) {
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

    // Drops the tasks no thread has taken yet (their owners answer them otherwise), lets the
    // threads finish the tasks they run for at most `limit`, and ends them. False when a task
    // still runs after that: the threads are left running, and the pool must not be destroyed.
    bool stopWithin(std::chrono::milliseconds limit) {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_queue.clear();
        }
        m_wake.notify_all();
        std::unique_lock lock(m_mutex);
        if (!m_ended.wait_for(lock, limit, [this] { return m_running == 0; }))
            return false;
        lock.unlock();
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
        return true;
    }

private:
    // A context that could not be made (the catalogue locked by a writer for a moment, a file
    // being replaced) is tried again, but not on every task.
    void makeContext(std::unique_ptr<Context>& context, std::chrono::steady_clock::time_point& nextTry) {
        if (context || std::chrono::steady_clock::now() < nextTry)
            return;
        try {
            context = m_makeContext();
        } catch (...) {
            context.reset();
            nextTry = std::chrono::steady_clock::now() + m_retryDelay;
        }
    }

    void run() {
        std::unique_ptr<Context> context;
        std::chrono::steady_clock::time_point nextTry;
        makeContext(context, nextTry);
        std::unique_lock lock(m_mutex);
        ++m_running;
        for (;;) {
            auto next = m_queue.take();
            if (!next) {
                if (m_stopping && m_queue.empty()) {
                    --m_running;
                    m_ended.notify_all();
                    return;
                }
                m_wake.wait(lock);
                continue;
            }
            lock.unlock();
            makeContext(context, nextTry);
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
    std::condition_variable m_ended;
    LaneQueue<Task> m_queue;
    bool m_stopping = false;
    std::size_t m_running = 0; // threads not yet ended
    std::function<std::unique_ptr<Context>()> m_makeContext;
    std::chrono::milliseconds m_retryDelay;
    std::vector<std::thread> m_threads;
};

} // namespace qelm::server
