#pragma once

// Whole files in and out, and the names in a folder, for tests that check what
// a program wrote.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace qelm::testing {

// The file's bytes; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the bytes, making the folders on the way; a file that cannot be
// written throws, so that a test never goes on without its fixture.
inline void writeFile(const std::filesystem::path& file, const std::string& content) {
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!(out << content).flush())
        throw std::runtime_error("cannot write " + file.string());
}

// The names of the folder's entries, sorted; none when it cannot be read.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace qelm::testing
