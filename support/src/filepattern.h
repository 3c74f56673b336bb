#pragma once

// Deleting the files a name or a pattern names, with the error numbers of
// the platform the class was written for: 53 no matching file, 75 path or
// file access error, 76 path not found, 52 bad file name.

#include <string>
#include <string_view>

namespace qelm::halvik {

// "*" any run of characters, "?" exactly one; everything else as it is.
// A pattern ending in ".*" also matches the name without an extension, as
// "*.*" matches every file.
bool matchesWildcards(std::string_view pattern, std::string_view name);

// Deletes every file `name` names; wildcards count in its last segment only.
// Folders are never matched, and a wildcard does not match a name beginning
// with "." unless the pattern does (hidden files). A file without write
// permission for its owner is read-only and is refused (75). Files are deleted
// in name order and the first failure stops the run. Returns 0, or the error number.
int eraseFiles(const std::string& name);

} // namespace qelm::halvik
