#pragma once

#include <string>

namespace qelm::preloader {

// Why the file cannot be installed as the catalogue, in words for the user,
// or empty text when it can: it must be a regular file (not a symbolic link),
// not empty, and an SQLite database holding the catalogue's five tables. The
// file is only read.
std::string catalogueFault(const std::string& file);

} // namespace qelm::preloader
