#pragma once

// Visiting a key and every key below it without recursion: the walk keeps
// its own stack of open keys, one for each level, so a tree of any shape
// costs no program stack, and a tree deeper than kMaxKeyDepth ends the walk
// with an error instead of overflowing anything.

#include <registry/key.h>
#include <registry/keypath.h>

#include <functional>

namespace qelm::registry {

// Calls visit for top, then for each key below it: every key before its
// sub-keys, sub-keys in order of name. A sub-key deleted meanwhile is passed
// over. Returns the error of the first key that cannot be opened (top
// missing: ERROR_FILE_NOT_FOUND; a key below kMaxKeyDepth:
// ERROR_INVALID_PARAMETER), the keys before it having been visited.
LONG forEachKey(const KeyPath& top, const std::function<void(const Key& key, const KeyPath& path)>& visit);

} // namespace qelm::registry
