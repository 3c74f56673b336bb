#pragma once

// Each test gets a QELM_ROOT of its own (registry hive, system folder): a fresh
// folder while the test runs, removed afterwards, the previous value restored.
// Tests that look at the temporary files of the programs they start also get a
// TMPDIR of their own (useOwnTmpdir).

#include <testsupport/scopedenv.h>
#include <testsupport/tempdir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace qelm::testing {

class TempRoot : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::make_unique<TempDir>();
        ASSERT_FALSE(m_folder->path().empty()) << "cannot make a temporary folder";
        std::filesystem::create_directories(root());
        m_root = std::make_unique<ScopedEnv>("QELM_ROOT", root().string());
    }
    void TearDown() override {
        m_tmpdir.reset();
        m_root.reset();
        m_folder.reset();
    }

    // The test's own folder; QELM_ROOT is its subfolder root().
    const std::filesystem::path& folder() const { return m_folder->path(); }
    std::filesystem::path root() const { return folder() / "root"; }
    std::filesystem::path tmp() const { return folder() / "tmp"; }

    // Points TMPDIR at tmp() until the test ends.
    void useOwnTmpdir() {
        std::filesystem::create_directories(tmp());
        m_tmpdir = std::make_unique<ScopedEnv>("TMPDIR", tmp().string());
    }

private:
    std::unique_ptr<TempDir> m_folder;
    std::unique_ptr<ScopedEnv> m_root;
    std::unique_ptr<ScopedEnv> m_tmpdir;
};

} // namespace qelm::testing
