#pragma once

// The sub-keys or values of one key as one walk over them sees them: read
// whole, in index order, by one statement when the walk starts (index 0),
// then served from memory for the following indexes until this process
// writes to the hive. A walk over n entries costs one query, not n queries
// that each skip up to n rows; and it sees the key as it stood at its start.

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
    KeyId key = 0;
    std::uint64_t writes = 0; // the connection's write count when it was read
    bool loaded = false;
    std::vector<Item> items;

    // Whether a walk under way may go on with it.
    bool current(KeyId of, std::uint64_t writesNow) const { return loaded && key == of && writes == writesNow; }
    const Item* at(DWORD index) const { return index < items.size() ? &items[index] : nullptr; }
};

// What one open handle has read of its key.
struct EnumerationCache {
    Snapshot<std::string> subKeys;
    Snapshot<StoredValue> values;
};

} // namespace qelm::registry
