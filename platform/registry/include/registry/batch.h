#pragma once

// Keys and values written together: all of them, or on any failure (a full
// disk, a name the registry refuses) none, so a hive is never left with half
// of a change.

#include <registry/keypath.h>
#include <registry/value.h>

#include <vector>

namespace qelm::registry {

struct KeyContent {
    KeyPath path;
    std::vector<Value> values;
};

// Creates each key (and the keys above it) and sets its values, in order, in
// one transaction. ERROR_INVALID_PARAMETER for a key deeper than kMaxKeyDepth
// or a name holding a NUL byte, with nothing written.
LONG writeBatch(const std::vector<KeyContent>& keys);

} // namespace qelm::registry
