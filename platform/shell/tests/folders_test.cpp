/*
 * Tests of the shell folder lookups. Each case sets QELM_ROOT, XDG_DATA_HOME, HOME or TMPDIR
 * through ScopedEnv objects that live for that case only, then calls rootFolder, windowsFolder,
 * systemFolder, dataHomeFolder or temporaryFolder and compares the result with a path built under
 * the TempDir. Together the cases pin the order of choice: a non-empty QELM_ROOT first, then
 * XDG_DATA_HOME with "qelm" added, then HOME/.local/share/qelm. They also check that systemFolder
 * leaves a "system" folder on disk, and that a root which cannot be made gives empty paths.
 */
#include <shell/folders.h>

#include <testsupport/scopedenv.h>
#include <testsupport/tempdir.h>

#include <gtest/gtest.h>

#include <fstream>

namespace qelm::shell {
namespace {

namespace fs = std::filesystem;
using qelm::testing::ScopedEnv;
using qelm::testing::TempDir;

// The ScopedEnv members are given nullopt for the three variables the root lookup reads, so a
// value in the environment that runs the tests cannot decide which branch a test takes.
class ShellFolders : public ::testing::Test {
protected:
    TempDir m_dir;
    ScopedEnv m_root{"QELM_ROOT", std::nullopt};
    ScopedEnv m_data{"XDG_DATA_HOME", std::nullopt};
    ScopedEnv m_home{"HOME", std::nullopt};
};

TEST_F(ShellFolders, QelmRootIsUsedAsItIsAndCreatedWithItsSystemFolder) {
    // Neither "deep" nor "root" exists yet, so the is_directory check below passes only if both
    // levels get created.
    const fs::path root = m_dir.path() / "deep" / "root";
    ScopedEnv env("QELM_ROOT", root.string());
    // XDG_DATA_HOME points at a folder that must stay absent, which shows that a set QELM_ROOT
    // decides the root without the data folder being made.
    ScopedEnv data("XDG_DATA_HOME", (m_dir.path() / "data").string());

    EXPECT_EQ(rootFolder(), root);
    EXPECT_EQ(windowsFolder(), root);
    EXPECT_EQ(systemFolder(), root / "system");
    EXPECT_TRUE(fs::is_directory(root / "system"));
    EXPECT_FALSE(fs::exists(m_dir.path() / "data"));
}

TEST_F(ShellFolders, DefaultsFollowXdgDataHomeThenHome) {
    struct Case {
        std::optional<std::string> root, data, home;
        fs::path expected;
    };
    const fs::path base = m_dir.path();
    // Rows two and four differ from rows one and three only by an empty string in place of
    // nullopt, and expect the same folder: an empty variable counts as unset.
    const Case cases[] = {
        {std::nullopt, (base / "data").string(), (base / "home").string(), base / "data" / "qelm"},
        {std::string(), (base / "data").string(), (base / "home").string(), base / "data" / "qelm"},
        {std::nullopt, std::nullopt, (base / "home").string(), base / "home" / ".local" / "share" / "qelm"},
        {std::nullopt, std::string(), (base / "home").string(), base / "home" / ".local" / "share" / "qelm"},
    };
    for (const Case& c : cases) {
        ScopedEnv root("QELM_ROOT", c.root);
        ScopedEnv data("XDG_DATA_HOME", c.data);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(rootFolder(), c.expected) << c.expected;
        EXPECT_EQ(systemFolder(), c.expected / "system");
        EXPECT_TRUE(fs::is_directory(c.expected / "system")) << c.expected;
    }
}

TEST_F(ShellFolders, DataHomeIsAnAbsoluteXdgDataHomeElseUnderHome) {
    struct Case {
        std::optional<std::string> data, home;
        fs::path expected;
    };
    // Only an absolute XDG_DATA_HOME is kept; "relative/data" falls back to HOME/.local/share.
    // With HOME unset or empty, the base is /tmp, which gives /tmp/.local/share.
    const Case cases[] = {
        {"/srv/data", "/home/ana", "/srv/data"},           {"relative/data", "/home/ana", "/home/ana/.local/share"},
        {"", "/home/ana", "/home/ana/.local/share"},       {std::nullopt, "/home/ana", "/home/ana/.local/share"},
        {std::nullopt, std::nullopt, "/tmp/.local/share"}, {std::nullopt, "", "/tmp/.local/share"},
    };
    for (const Case& c : cases) {
        ScopedEnv data("XDG_DATA_HOME", c.data);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(dataHomeFolder(), c.expected) << c.data.value_or("(unset)");
    }
}

TEST_F(ShellFolders, TemporaryFolderIsTmpdirWithoutTrailingSlashesElseTmp) {
    struct Case {
        std::optional<std::string> tmpdir;
        fs::path expected;
    };
    // Trailing slashes are dropped ("/var/tmp/ana//" gives "/var/tmp/ana"), but "/" alone stays
    // "/". An empty or unset TMPDIR gives /tmp.
    const Case cases[] = {
        {"/var/tmp/ana", "/var/tmp/ana"}, {"/var/tmp/ana//", "/var/tmp/ana"}, {"/", "/"}, {"", "/tmp"},
        {std::nullopt, "/tmp"},
    };
    for (const Case& c : cases) {
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(temporaryFolder(), c.expected) << c.tmpdir.value_or("(unset)");
    }
}

TEST_F(ShellFolders, ExistingFolderIsKeptWithItsContent) {
    ScopedEnv env("QELM_ROOT", m_dir.path().string());
    // The folder and a file inside it exist before the call; the file must still be there
    // afterwards.
    fs::create_directories(m_dir.path() / "system");
    std::ofstream(m_dir.path() / "system" / "dbqelmcd.swd") << "catalogue";

    EXPECT_EQ(systemFolder(), m_dir.path() / "system");
    EXPECT_TRUE(fs::exists(m_dir.path() / "system" / "dbqelmcd.swd"));
}

TEST_F(ShellFolders, RootThatCannotBeCreatedGivesEmptyPaths) {
    // A regular file where the root's parent folder should be.
    std::ofstream(m_dir.path() / "file") << "x";
    // The root would need m_dir/file to be a folder, but it is a regular file, so making the root
    // fails and each lookup gives an empty path.
    ScopedEnv env("QELM_ROOT", (m_dir.path() / "file" / "root").string());

    EXPECT_TRUE(rootFolder().empty());
    EXPECT_TRUE(windowsFolder().empty());
    EXPECT_TRUE(systemFolder().empty());
}

} // namespace
} // namespace qelm::shell
