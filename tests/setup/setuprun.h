#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>

namespace setuptest {

struct SetupRun {
    int exitCode = -1;
    std::string errors; // standard error: the unattended message boxes
};

// Runs program (no arguments) unattended with QELM_ROOT = root and QELM_ANSWER
// = answer, and returns once it and every program it started have ended (this
// process adopts the orphans, so a viewer started and left running is waited
// for too). With a file size limit, writes past it fail (EFBIG).
SetupRun runUnattended(const std::filesystem::path& program, const std::filesystem::path& root,
                       const std::string& answer, std::optional<rlim_t> fileSizeLimit = std::nullopt);

} // namespace setuptest
