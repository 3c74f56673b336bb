#pragma once

// Expected page files kept as golden files in the folder golden/ beside the tests: the
// bytes a generator writes (Windows-1252, CR LF), made once from its output and read
// against the test's rows. The test's system folder changes from run to run, so the
// files write it as @SYSTEM_FOLDER@.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace qelm::viewer::test {

inline constexpr std::string_view kSystemFolderMark = "@SYSTEM_FOLDER@";

// The golden file `name` with the mark replaced by systemFolder; empty, with a failure, when it cannot be read.
inline std::string goldenPage(std::string_view name, const std::string& systemFolder) {
    std::filesystem::path file = std::filesystem::path(QELM_VIEWER_GOLDEN_DIR) / name;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "no golden file " << file;
        return {};
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string page = bytes.str();
    for (std::size_t at = page.find(kSystemFolderMark); at != std::string::npos;
         at = page.find(kSystemFolderMark, at + systemFolder.size()))
        page.replace(at, kSystemFolderMark.size(), systemFolder);
    return page;
}

// The page file's bytes are those of the golden file `name`.
inline void expectGoldenPage(const std::string& page, std::string_view name, const std::string& systemFolder) {
    EXPECT_EQ(page, goldenPage(name, systemFolder)) << "golden file " << name;
}

} // namespace qelm::viewer::test
