#pragma once

#include <filesystem>
#include <string>

namespace qelm::office::worker {

// Writes LibreOffice's settings into the user profile folder before LibreOffice starts
// on it: a document being converted never makes it reach the network. Images and
// other resources linked by URL are not fetched (referer links blocked), links to other
// files are never updated when a document loads, and what an import fetches all the
// same goes to a proxy that is not there. Empty, or why it failed.
std::string writeOfflineSettings(const std::filesystem::path& profile);

} // namespace qelm::office::worker
