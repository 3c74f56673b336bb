#pragma once

#include <string>

namespace qelm::routines {

// Whether the file opens for reading: false for a folder, a missing or
// unreadable file, the empty name and a name holding a NUL. The open never
// blocks, so a pipe without a writer answers at once.
bool fileOpensForReading(const std::string& name);

} // namespace qelm::routines
