#pragma once

// The sub-keys or values of one key as a walk over them through one handle
// sees them. The first index asked reads only its own row, as a single look
// (is there a sub-key?) needs no more; the next index on the same handle
// reads the whole list, in index order, by one statement, and the indexes
// after it are served from memory until this process writes to the hive.
// A walk over n entries so costs two queries, not n queries that each skip
// up to n rows.

#include <registry/registry.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qelm::registry {

using KeyId = std::int64_t;

struct StoredValue {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

template <class Item> struct Snapshot {
    enum class Phase { Empty, Started, Whole };

    KeyId key = 0;
    std::uint64_t writes = 0; // the connection's write count when it was read
    Phase phase = Phase::Empty;
    DWORD first = 0; // the index of items[0]
    std::vector<Item> items;

    bool of(KeyId which, std::uint64_t writesNow) const { return key == which && writes == writesNow; }
    // Whether the whole list is at hand and still current.
    bool current(KeyId which, std::uint64_t writesNow) const { return phase == Phase::Whole && of(which, writesNow); }
    const Item* at(DWORD index) const {
        return index >= first && index - first < items.size() ? &items[index - first] : nullptr;
    }
};

// What one open handle has read of its key.
struct EnumerationCache {
    Snapshot<std::string> subKeys;
    Snapshot<StoredValue> values;
};

} // namespace qelm::registry
