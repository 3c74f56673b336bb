#pragma once

#include <string>

namespace qelm::preloader {

// Exit codes of setup.
inline constexpr int kExitDone = 0;     // the viewer was started (or the reader installer was run)
inline constexpr int kExitFailed = 1;   // a step failed; reported in a message box
inline constexpr int kExitDeclined = 2; // no PDF reader and the user declined to install one

inline constexpr const char* kUserNoticeTitle = "Aviso ao Usuário";

// The PDF reader's folder from its App Paths registration, or empty text.
std::string GetAcrobatPath();

// The whole run: the reader check, the window, the installation, the viewer.
// Needs a QApplication. Throws SetupFailure for a step that failed.
int Main();

} // namespace qelm::preloader
