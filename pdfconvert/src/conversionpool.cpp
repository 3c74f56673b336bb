/*
 * Runs one thread per slot, and each thread makes and prepares its own applications, records the
 * outcome of that set-up, then takes jobs from m_jobs until stopped. Jobs, events and counters
 * share m_mutex: submit raises m_busy and wakes one slot, and post lowers it on a Finished event,
 * queues the event and notifies the waiter. The reading thread calls awaitReady, submits while
 * hasIdleSlot holds, and reads events in posting order with next.
 */
#include "conversionpool.h"

namespace qelm::kestrin {

// What a slot's conversion works with: its own applications, and a status
// line that becomes an event naming the document.
class ConversionPool::Slot final : public ConversionContext {
public:
    Slot(ConversionPool& pool, std::unique_ptr<Applications> applications)
        : m_pool(pool), m_applications(std::move(applications)) {}

    Applications& applications() override { return *m_applications; }
    void showStatus(const std::string& text) override {
        PoolEvent event;
        // m_ticket is set when the slot takes a job, so each status line carries the ticket of the
        // document being converted.
        event.ticket = m_ticket;
        event.status = text;
        m_pool.post(std::move(event));
    }

    void convert(const ConversionJob& job) {
        m_ticket = job.ticket;
        PoolEvent finished;
        finished.kind = PoolEvent::Kind::Finished;
        finished.ticket = job.ticket;
        try {
            finished.converted = DocumentConverter(*this, m_pool.m_logWait).convert(job.names, job.source, job.target);
        } catch (...) {
            finished.error = std::current_exception();
        }
        m_pool.post(std::move(finished));
    }

private:
    ConversionPool& m_pool;
    std::unique_ptr<Applications> m_applications;
    std::size_t m_ticket = 0;
};

ConversionPool::ConversionPool(int slotCount, ApplicationsMaker make, std::chrono::milliseconds logWait,
                               EventWaiter& waiter)
    : m_make(std::move(make)), m_logWait(logWait), m_waiter(waiter) {
    // A count below one still makes a single slot: 0 or -3 both give 1.
    const std::size_t count = static_cast<std::size_t>(slotCount < 1 ? 1 : slotCount);
    m_setUpErrors.resize(count);
    m_threads.reserve(count);
    for (std::size_t slot = 0; slot < count; ++slot)
        m_threads.emplace_back([this, slot] { runSlot(slot); });
}

ConversionPool::~ConversionPool() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Queued jobs are dropped, so a slot only finishes the one it holds; the wait predicate
        // then sees m_stopping and breaks.
        m_jobs.clear();
    }
    m_jobArrived.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void ConversionPool::runSlot(std::size_t slot) {
    std::unique_ptr<Applications> applications;
    std::exception_ptr setUpError;
    try {
        applications = m_make();
        applications->prepare();
    } catch (...) {
        setUpError = std::current_exception();
    }
    {
        const std::lock_guard lock(m_mutex);
        // The error is stored at the slot's own index, so awaitReady reports in slot order
        // whatever order the threads finish in.
        m_setUpErrors[slot] = setUpError;
        ++m_setUp;
    }
    m_waiter.notify();

    // A slot whose set-up failed takes no jobs, but applications that were made before prepare
    // threw are still released on this thread.
    if (!setUpError) {
        Slot context(*this, std::move(applications));
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_jobArrived.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                break;
            const ConversionJob job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // The lock is dropped before converting so that other slots can take jobs and post
            // events meanwhile.
            lock.unlock();
            context.convert(job);
        }
        context.applications().release();
    } else if (applications) {
        applications->release();
    }
}

void ConversionPool::post(PoolEvent event) {
    {
        const std::lock_guard lock(m_mutex);
        if (event.kind == PoolEvent::Kind::Finished)
            --m_busy;
        m_events.push_back(std::move(event));
    }
    m_waiter.notify();
}

void ConversionPool::awaitReady() {
    m_waiter.waitUntil([this] {
        const std::lock_guard lock(m_mutex);
        return m_setUp == size();
    });
    const std::lock_guard lock(m_mutex);
    for (const std::exception_ptr& error : m_setUpErrors)
        if (error)
            std::rethrow_exception(error);
}

bool ConversionPool::hasIdleSlot() const {
    const std::lock_guard lock(m_mutex);
    // m_busy counts submitted jobs not yet Finished, queued ones included, so a slot is idle only
    // when fewer jobs are out than threads.
    return m_busy < size();
}

void ConversionPool::submit(ConversionJob job) {
    {
        const std::lock_guard lock(m_mutex);
        ++m_busy;
        m_jobs.push_back(std::move(job));
    }
    m_jobArrived.notify_one();
}

PoolEvent ConversionPool::next() {
    m_waiter.waitUntil([this] {
        const std::lock_guard lock(m_mutex);
        return !m_events.empty();
    });
    const std::lock_guard lock(m_mutex);
    PoolEvent event = std::move(m_events.front());
    m_events.pop_front();
    return event;
}

} // namespace qelm::kestrin
