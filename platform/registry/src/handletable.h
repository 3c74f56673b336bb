#pragma once

#include "hive.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace qelm::registry {

// The keys this process has open. A handle remembers which opening of the
// hive it belongs to, so a handle that outlived its hive is refused.
class HandleTable final {
public:
    struct Entry {
        KeyId key = 0;
        std::uint64_t generation = 0;
        std::size_t depth = 0; // key names between the root and the key
    };

    HKEY add(Entry entry);
    const Entry* find(HKEY handle) const;
    bool remove(HKEY handle);

private:
    std::unordered_map<HKEY, Entry> m_entries;
    HKEY m_next = kFirst;

    // Well clear of 0 (never a handle) and of the predefined roots (negative).
    static constexpr HKEY kFirst = 0x100;
};

} // namespace qelm::registry
