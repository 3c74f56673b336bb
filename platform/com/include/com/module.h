#pragma once

namespace qelm::com {

// The live-object and lock counts of one component library. Each library
// links its own copy of this layer with its symbols kept local, so the counts
// are the library's own; DllCanUnloadNow answers from them.
class Module final {
public:
    static void objectCreated();
    static void objectDestroyed();
    static void lock();
    static void unlock();

    static long objectCount();
    static long lockCount();
    // No object of the library alive and no lock held.
    static bool canUnloadNow();
};

} // namespace qelm::com
