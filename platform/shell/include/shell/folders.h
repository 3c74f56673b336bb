#pragma once

#include <filesystem>
#include <string>

namespace qelm::shell {

// The path separator of this platform, where the original used "\".
inline constexpr char kDirSep = '/';

// The user's data folder: $XDG_DATA_HOME when it is an absolute path (the
// desktop's rule: a relative one is ignored), else $HOME/.local/share (/tmp
// standing for a HOME that is unset). Not created.
std::filesystem::path dataHomeFolder();

// The folder for temporary files: $TMPDIR when set, else /tmp; no "/" at the end.
std::filesystem::path temporaryFolder();

// $QELM_ROOT, or dataHomeFolder()/qelm; created on first use.
// Empty when it cannot be created.
std::filesystem::path rootFolder();
// The Windows folder: the root itself.
std::filesystem::path windowsFolder();
// The system folder: $QELM_ROOT/system, created on first use.
std::filesystem::path systemFolder();

} // namespace qelm::shell
