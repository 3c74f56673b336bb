#pragma once

// The files setup takes from the CD, relative to the application folder, and
// their names in the system folder.

namespace qelm::preloader {

inline constexpr const char* kCatalogue = "dbqelmcd.swd";
inline constexpr const char* kRegistrationToolOnCd = "rgsvr.swd";
inline constexpr const char* kRegistrationTool = "regsvr32";
inline constexpr const char* kSupportLibrary = "halvik.so";
inline constexpr const char* kMovieControl = "swflash.so";
inline constexpr const char* kReaderInstaller = "utils/ar500ptb";
inline constexpr const char* kViewer = "qelmview";
// Copied into the system folder when the CD has them: the key the editions
// over the network are signed with, and the address they are published at.
inline constexpr const char* kEditionKey = "edicao.pub";
inline constexpr const char* kUpdateAddress = "atualizacao.url";

} // namespace qelm::preloader
