#pragma once

#include <testsupport/files.h>
#include <testsupport/scopedenv.h>
#include <testsupport/tempdir.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qelm::qelmcat::test {

using qelm::testing::TempDir;

// Points QELM_ROOT at a folder of its own for the test's lifetime.
class ScopedRoot final {
private:
    TempDir m_root;
    qelm::testing::ScopedEnv m_variable{"QELM_ROOT", m_root.path().string()};
};

// A file system of 1 MB (tmpfs) mounted on a fresh folder, to fill up. Mounting
// needs root; without it, or where mounting is refused, mounted() is false and
// reason() says why.
class SmallDisk final {
public:
    SmallDisk();
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    [[nodiscard]] bool mounted() const { return m_mounted; }
    [[nodiscard]] const std::string& reason() const { return m_reason; }
    [[nodiscard]] const std::filesystem::path& path() const { return m_folder.path(); }

private:
    TempDir m_folder;
    bool m_mounted = false;
    std::string m_reason;
};

// The names in a folder, sorted.
std::vector<std::string> folderNames(const std::filesystem::path& folder);

// The result of the engine's integrity check of a copy of the file taken
// alone (no journal beside it): "ok" for a sound database.
std::string integrityOfTheFileAlone(const std::filesystem::path& file);

using qelm::testing::readFile;
using qelm::testing::writeFile;

// Rows of a query on a catalogue file, each row's columns joined by "|" (Null written as "<null>").
std::vector<std::string> queryRows(const std::filesystem::path& catalogue, const std::string& sql);
long long queryCount(const std::filesystem::path& catalogue, const std::string& sql);

} // namespace qelm::qelmcat::test
