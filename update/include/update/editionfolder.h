#pragma once

// Building an edition's folder: each file placed at its manifest path without
// following a symbolic link on the way, so that nothing a manifest names, nor
// anything left in the folder by an earlier run, can make a file land outside it.

#include <filesystem>
#include <string>

namespace qelm::update {

enum class Placement { Link, Copy };

// Puts source at root/relative, creating the folders on the way; Link makes
// a hard link when it can (else a copy). Throws Refusal when a name on the
// way is a symbolic link or not a folder, Failure when the disk refuses.
void placeFile(const std::filesystem::path& root, const std::string& relative, const std::filesystem::path& source,
               Placement placement);

} // namespace qelm::update
