#pragma once

// Waiting for files to appear in a folder without pausing longer than needed:
// the condition is tested again whenever an entry of the folder is created,
// written, closed or moved in (inotify), and at least every few milliseconds
// besides, for folders whose changes are not reported (network file systems).

#include <chrono>
#include <functional>
#include <string>

namespace qelm::kestrin {

// True as soon as ready() holds; false when it still does not at the end of bound.
bool waitInFolder(const std::string& folder, const std::function<bool()>& ready, std::chrono::milliseconds bound);

} // namespace qelm::kestrin
