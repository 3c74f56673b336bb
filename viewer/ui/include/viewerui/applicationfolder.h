#pragma once

#include <string>

namespace qelm::viewerui {

// `cAppPath` for the folder the program runs from: the folder and one
// separator; the development folders get their CD subfolder "ORVET"; the
// root, whose name already ends in the separator, keeps a single one.
std::string applicationFolder(const std::string& programFolder);

// `cAppPath` as the restart computes it: the same without the development
// folders' rule, so the program file of the folder itself is started.
std::string restartFolder(const std::string& programFolder);

} // namespace qelm::viewerui
