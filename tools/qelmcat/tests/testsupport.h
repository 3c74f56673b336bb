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

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& content);

// Rows of a query on a catalogue file, each row's columns joined by "|" (Null written as "<null>").
std::vector<std::string> queryRows(const std::filesystem::path& catalogue, const std::string& sql);
long long queryCount(const std::filesystem::path& catalogue, const std::string& sql);

} // namespace qelm::qelmcat::test
