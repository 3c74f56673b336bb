#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qelm::qelmcat::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir final {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Points QELM_ROOT at a folder of its own for the test's lifetime.
class ScopedRoot final {
public:
    ScopedRoot();
    ~ScopedRoot();

private:
    TempDir m_root;
    std::string m_old;
    bool m_had = false;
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

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& content);

// Rows of a query on a catalogue file, each row's columns joined by "|" (Null written as "<null>").
std::vector<std::string> queryRows(const std::filesystem::path& catalogue, const std::string& sql);
long long queryCount(const std::filesystem::path& catalogue, const std::string& sql);

} // namespace qelm::qelmcat::test
