#pragma once

// What every test of the converter needs, in-process or end to end: a
// QELM_ROOT of the test's own (its registry hive, the reader's registration
// and so the PDF printer's folder, the converter's settings) and file helpers.

#include <registry/key.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <stdlib.h>

namespace kestrintest {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

inline std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline constexpr const char* kConverterKey = "SOFTWARE\\Brisvane Zurizudod\\";
inline constexpr const char* kReaderKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroRd32.exe";

class TempRoot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qelm-kestrin-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        if (const char* old = std::getenv("QELM_ROOT"))
            m_previous = old;
        ::setenv("QELM_ROOT", root().c_str(), 1);
        fs::create_directories(root());
    }
    void TearDown() override {
        if (m_previous)
            ::setenv("QELM_ROOT", m_previous->c_str(), 1);
        else
            ::unsetenv("QELM_ROOT");
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    fs::path folder() const { return m_folder; }
    fs::path root() const { return m_folder / "root"; }
    // Where the reader's installer registers it, and so where the PDF printer writes.
    void registerReader() {
        qelm::registry::Key::create(qelm::registry::HKEY_LOCAL_MACHINE, kReaderKey)
            .setText("Path", (root() / "acrobat" / "Reader").string());
    }
    fs::path printerFolder() const { return root() / "acrobat" / "PDF Output"; }
    void setSetting(const char* name, const std::string& value) {
        qelm::registry::Key::create(qelm::registry::HKEY_LOCAL_MACHINE, kConverterKey).setText(name, value);
    }

private:
    fs::path m_folder;
    std::optional<std::string> m_previous;
};

} // namespace kestrintest
