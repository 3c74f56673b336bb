#pragma once

// Which files of a CD folder are programs: they come with the reader's
// installation, never with an edition package. The viewer, setup, the support
// library, the registration tool ("rgsvr.swd") and the reader's installer
// (below "utils/") are programs; so is any file its owner may execute and
// any shared library.

#include <string>
#include <sys/types.h>

namespace qelm::update {

bool isProgramFile(const std::string& relativePath, mode_t mode);

} // namespace qelm::update
