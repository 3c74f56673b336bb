#pragma once

#include <string_view>

namespace qelm::server {

// Whether a file of the CD folder is for readers. The CD also carries the
// catalogue database, the programs, their libraries and the installer's
// files, which no reader needs and nobody should download from the server:
// an SQLite database, a program or library (ELF, Windows PE) or a script
// ("#!") is known by its first bytes, whatever its name, and the installer's
// folder "utils/" by its name. path: the decoded address path; fd: the file opened.
bool isReaderContent(std::string_view path, int fd);

} // namespace qelm::server
