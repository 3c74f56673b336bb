/*
 * Counts the library's live objects and module locks in process-wide atomics; canUnloadNow is true
 * only when both counts are zero.
 */
#include <com/module.h>

#include <atomic>

namespace qelm::com {

namespace {
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};
} // namespace

void Module::objectCreated() {
    g_objects.fetch_add(1, std::memory_order_relaxed);
}

void Module::objectDestroyed() {
    // Acquire-release pairs with the acquire loads, so a thread that sees zero also sees the work
    // done before each decrement.
    g_objects.fetch_sub(1, std::memory_order_acq_rel);
}

void Module::lock() {
    g_locks.fetch_add(1, std::memory_order_relaxed);
}

void Module::unlock() {
    g_locks.fetch_sub(1, std::memory_order_acq_rel);
}

long Module::objectCount() {
    return g_objects.load(std::memory_order_acquire);
}

long Module::lockCount() {
    return g_locks.load(std::memory_order_acquire);
}

bool Module::canUnloadNow() {
    return objectCount() == 0 && lockCount() == 0;
}

} // namespace qelm::com
