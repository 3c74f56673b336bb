#pragma once

#include <filesystem>
#include <string>

namespace qelm::shell {

// The path separator of this platform, where the original used "\".
inline constexpr char kDirSep = '/';

// $QELM_ROOT, or ${XDG_DATA_HOME:-$HOME/.local/share}/qelm; created on first use.
// Empty when it cannot be created.
std::filesystem::path rootFolder();
// The Windows folder: the root itself.
std::filesystem::path windowsFolder();
// The system folder: $QELM_ROOT/system, created on first use.
std::filesystem::path systemFolder();

} // namespace qelm::shell
