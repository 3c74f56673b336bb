#pragma once

// Each test gets a QELM_ROOT of its own (registry hive, system folder): a fresh
// folder while the test runs, removed afterwards, the previous value restored.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace qelm::testing {

class TempRoot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qelm-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        if (const char* old = std::getenv("QELM_ROOT"))
            m_previous = old;
        ::setenv("QELM_ROOT", m_root.c_str(), 1);
    }
    void TearDown() override {
        if (m_previous)
            ::setenv("QELM_ROOT", m_previous->c_str(), 1);
        else
            ::unsetenv("QELM_ROOT");
        std::error_code ignored;
        // A test may have made its files read-only; the folder goes all the same.
        std::filesystem::permissions(m_root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(m_root, ignored);
    }
    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
    std::optional<std::string> m_previous;
};

} // namespace qelm::testing
