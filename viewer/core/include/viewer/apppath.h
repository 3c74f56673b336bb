#pragma once

#include <filesystem>
#include <string>

namespace qelm::viewer {

// The application folder `cAppPath` for a folder: its text ending in exactly
// one separator (the root stays "/").
std::string appPathOf(const std::filesystem::path& folder);

// The folder of the running program; empty when it cannot be read.
std::filesystem::path programFolder();

} // namespace qelm::viewer
