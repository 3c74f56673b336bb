#pragma once

// A fresh folder under the system's temporary folder, removed with all it holds
// when the object goes, even where a test made its files read-only. Its path
// has no symbolic link in it: it is the path programs see of themselves there.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qelm::testing {

class TempDir final {
public:
    explicit TempDir(const std::string& prefix = "qelm-test") {
        std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(name.data()))
            m_path = std::filesystem::canonical(name);
    }
    ~TempDir() {
        if (m_path.empty())
            return;
        std::error_code ignored;
        const auto all = std::filesystem::perms::owner_all;
        std::filesystem::permissions(m_path, all, std::filesystem::perm_options::add, ignored);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, ignored))
            std::filesystem::permissions(entry.path(), all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when the folder could not be made.
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace qelm::testing
