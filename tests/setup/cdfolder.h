#pragma once

// A CD folder as setup expects it, assembled from the build: setup itself,
// the registration tool as "rgsvr.swd", the support library, a catalogue,
// utils/ar500ptb, and a stand-in viewer that records each start.

#include <testsupport/files.h>

#include <ctime>
#include <filesystem>
#include <string>

namespace setuptest {

struct CdContent {
    bool catalogue = true;
    bool registrationTool = true;
    bool library = true;
};

// The CD catalogue's modification time: 2001-05-04 18:13:20 UTC.
inline constexpr std::time_t kCatalogueTime = 989000000;
// At least this big, so that a copy can be stopped part way.
inline constexpr std::size_t kCatalogueSize = 512 * 1024;
// The file the stand-in viewer appends a line to, in QELM_ROOT: its path, then
// "hidden=" and QELM_HIDDEN as it saw it.
inline constexpr const char* kViewerRecord = "viewer-starts";

void assembleCd(const std::filesystem::path& folder, const CdContent& content = {});

// A catalogue file (an SQLite database with the five tables) whose bytes
// differ from the CD catalogue's for another seed.
std::string catalogueBytes(char seed);

using qelm::testing::readFile;
using qelm::testing::writeFile;
std::time_t modifiedTime(const std::filesystem::path& file);
void setModifiedTime(const std::filesystem::path& file, std::time_t time);
unsigned long long inode(const std::filesystem::path& file);

} // namespace setuptest
