/*
 * Checks the preloader's string helpers directly and, under a temporary root fixture, where the
 * system folder lies and how the reader's path is read from the registry.
 */
#include <preloader/preload.h>
#include <preloader/routines.h>

#include <registry/key.h>
#include <testsupport/temproot.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using namespace qelm::preloader;
using namespace qelm::registry;
using namespace std::string_literals;

using PreloaderRoot = qelm::testing::TempRoot;

TEST(PreloaderStripTerminator, CutsAtTheFirstNul) {
    EXPECT_EQ(StripTerminator("abc"), "abc");
    // The s suffix keeps the embedded NUL; a plain literal would end at it.
    EXPECT_EQ(StripTerminator("abc\0def"s), "abc");
    EXPECT_EQ(StripTerminator("\0abc"s), "");
    EXPECT_EQ(StripTerminator(""), "");
}

TEST(PreloaderAddDirSep, AddsOneSeparatorAndChangesTheCallersTextOnlyThen) {
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {"/tmp", "/tmp/"},
        {"/tmp  ", "/tmp/"},
        // Already ending in the separator: untouched, trailing blank kept.
        {"/tmp/ ", "/tmp/ "},
        {"/tmp/", "/tmp/"},
        {"", "/"},
    };
    for (const Case& c : cases) {
        // A copy, since AddDirSep rewrites its argument and the test checks that change too.
        std::string variable = c.path;
        EXPECT_EQ(AddDirSep(variable), c.expected) << '"' << c.path << '"';
        EXPECT_EQ(variable, c.expected) << '"' << c.path << '"';
    }
}

TEST(PreloaderTrim, RemovesBlanksOnBothSides) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("   "), "");
    // Only blanks are trimmed; tabs stay.
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
}

TEST_F(PreloaderRoot, GetWindowsSysDirIsTheSystemFolderWithOneSeparator) {
    EXPECT_EQ(GetWindowsSysDir(), (root() / "system").string() + "/");
    // The folder is expected to exist once looked up.
    EXPECT_TRUE(std::filesystem::is_directory(root() / "system"));
}

// Either App Paths entry may supply the path: a blank value counts as missing, a value is trimmed,
// and once both hold text the entry created first in this test wins.
TEST_F(PreloaderRoot, AcrobatPathFromEitherKeyBlankCountsAsMissing) {
    const std::string appPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
    EXPECT_EQ(GetAcrobatPath(), "");
    ASSERT_EQ(Key::create(HKEY_LOCAL_MACHINE, appPaths + "AcroRd32.exe").setText("Path", "   "), ERROR_SUCCESS);
    EXPECT_EQ(GetAcrobatPath(), "");
    ASSERT_EQ(Key::create(HKEY_LOCAL_MACHINE, appPaths + "Acrobat.exe").setText("Path", " /opt/full "), ERROR_SUCCESS);
    EXPECT_EQ(GetAcrobatPath(), "/opt/full");
    ASSERT_EQ(Key::create(HKEY_LOCAL_MACHINE, appPaths + "AcroRd32.exe").setText("Path", "/opt/reader"), ERROR_SUCCESS);
    EXPECT_EQ(GetAcrobatPath(), "/opt/reader");
}

} // namespace
