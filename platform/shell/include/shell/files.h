#pragma once

#include <filesystem>
#include <string>

namespace qelm::shell {

struct FileResult {
    bool ok = false;
    std::string error;   // why it failed, naming the file
    int errorNumber = 0; // the system's errno of the failure, 0 when there is none
    explicit operator bool() const { return ok; }
};

// Copies source over target, keeping the source's modification time and mode.
// The content goes to a temporary file in the target's folder that is renamed
// into place, so target is never seen half-written: it is the old file or the
// whole new one. An existing target is replaced.
FileResult copyFile(const std::filesystem::path& source, const std::filesystem::path& target);

// Clears the read-only attribute ("attrib -r"): gives the owner write permission.
// A symbolic link is not followed: it is refused, and the file it points to keeps its mode.
FileResult clearReadOnly(const std::filesystem::path& file);

} // namespace qelm::shell
