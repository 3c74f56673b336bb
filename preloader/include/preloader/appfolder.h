#pragma once

#include <string>

namespace qelm::preloader {

// The folder of the running program, without a trailing separator ("/" for
// the root); empty when it cannot be read.
std::string programFolder();

// The application folder A for a program folder: the folder and one separator,
// one level further down in the two development folders, and a separator
// doubled by a root folder made single again (a network path "//host/share"
// is left alone).
std::string applicationFolder(const std::string& folder);

} // namespace qelm::preloader
