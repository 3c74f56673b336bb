/*
 * Gives each test a fresh temporary folder as its registry root through QELM_ROOT. SetUp creates
 * the folder and saves any earlier value of the variable. TearDown restores or unsets the variable
 * and deletes the folder.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// Each test gets a registry of its own: QELM_ROOT points at a fresh folder while it runs.
class TempRoot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qelm-com-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, hence the writable string.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        if (const char* old = std::getenv("QELM_ROOT"))
            m_previous = old;
        setenv("QELM_ROOT", m_root.c_str(), 1);
    }
    void TearDown() override {
        if (m_previous)
            setenv("QELM_ROOT", m_previous->c_str(), 1);
        else
            unsetenv("QELM_ROOT");
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
    std::optional<std::string> m_previous;
};
