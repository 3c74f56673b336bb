#pragma once

// Temporary folders and environment changes that undo themselves.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace qelm::shell::test {

class TempDir final {
public:
    TempDir() {
        std::string name = (std::filesystem::temp_directory_path() / "qelm-shell-XXXXXX").string();
        if (mkdtemp(name.data()))
            m_path = name;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!m_path.empty()) {
            // Read-only files and folders made by a test must not stop the clean-up.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, ignored))
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Sets (or with nullopt unsets) a variable for the life of the object.
class ScopedEnv final {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        apply(value);
    }
    ~ScopedEnv() { apply(m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void apply(const std::optional<std::string>& value) {
        if (value)
            setenv(m_name.c_str(), value->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

    std::string m_name;
    std::optional<std::string> m_old;
};

} // namespace qelm::shell::test
