#include <preloader/preload.h>
#include <preloader/routines.h>

#include <desktop/screen.h>
#include <registry/key.h>

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using namespace qelm::preloader;
using namespace qelm::registry;
using namespace std::string_literals;

class PreloaderRoot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qelm-preloader-XXXXXX").string();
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

TEST(PreloaderStripTerminator, CutsAtTheFirstNul) {
    EXPECT_EQ(StripTerminator("abc"), "abc");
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
        std::string variable = c.path;
        EXPECT_EQ(AddDirSep(variable), c.expected) << '"' << c.path << '"';
        EXPECT_EQ(variable, c.expected) << '"' << c.path << '"';
    }
}

TEST(PreloaderTrim, RemovesBlanksOnBothSides) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
}

TEST_F(PreloaderRoot, GetWindowsSysDirIsTheSystemFolderWithOneSeparator) {
    EXPECT_EQ(GetWindowsSysDir(), (root() / "system").string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(root() / "system"));
}

TEST_F(PreloaderRoot, FileExistOnlyForReadableFiles) {
    const std::filesystem::path file = root() / "file.txt";
    std::ofstream(file) << "x";
    EXPECT_TRUE(FileExist(file.string()));
    EXPECT_FALSE(FileExist(root().string()));
    EXPECT_FALSE(FileExist((root() / "missing").string()));
    EXPECT_FALSE(FileExist(""));
}

class PreloaderRegistry : public PreloaderRoot {
protected:
    static constexpr const char* kSection = "Software\\Qelm\\Test";
    Key key() { return Key::create(HKEY_LOCAL_MACHINE, kSection); }
    std::string read(const std::string& name) { return ReadRegistry(HKEY_LOCAL_MACHINE, kSection, name); }
};

TEST_F(PreloaderRegistry, TextWithoutItsNul) {
    ASSERT_EQ(key().setText("Path", "/opt/reader"), ERROR_SUCCESS);
    ASSERT_EQ(key().setText("", "default"), ERROR_SUCCESS);
    EXPECT_EQ(read("Path"), "/opt/reader");
    EXPECT_EQ(read(""), "default");
    EXPECT_EQ(read("path"), "/opt/reader");
}

TEST_F(PreloaderRegistry, MissingKeyOrValueOrTooLongIsEmpty) {
    ASSERT_EQ(key().setText("Long", std::string(2048, 'x')), ERROR_SUCCESS);
    ASSERT_EQ(key().setText("Longest", std::string(2047, 'x')), ERROR_SUCCESS);
    EXPECT_EQ(read("Missing"), "");
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, "Software\\Qelm\\Nowhere", "Path"), "");
    EXPECT_EQ(read("Long"), "");
    EXPECT_EQ(read("Longest"), std::string(2047, 'x'));
}

TEST_F(PreloaderRegistry, NumbersReadAsTheirFirstThreeDigits) {
    const std::pair<DWORD, const char*> cases[] = {{5, "005"}, {0, "000"}, {65536, "655"}, {1234, "123"}};
    for (const auto& [number, expected] : cases) {
        ASSERT_EQ(key().setDword("Number", number), ERROR_SUCCESS);
        EXPECT_EQ(read("Number"), expected) << number;
    }
}

TEST_F(PreloaderRegistry, AcrobatPathFromEitherKeyBlankCountsAsMissing) {
    const std::string appPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
    EXPECT_EQ(GetAcrobatPath(), "");
    ASSERT_EQ(Key::create(HKEY_LOCAL_MACHINE, appPaths + "AcroRd32.exe").setText("Path", "   "), ERROR_SUCCESS);
    EXPECT_EQ(GetAcrobatPath(), "");
    ASSERT_EQ(Key::create(HKEY_LOCAL_MACHINE, appPaths + "Acrobat.exe").setText("Path", " /opt/full "), ERROR_SUCCESS);
    EXPECT_EQ(GetAcrobatPath(), "/opt/full");
    ASSERT_EQ(Key::create(HKEY_LOCAL_MACHINE, appPaths + "AcroRd32.exe").setText("Path", "/opt/reader"), ERROR_SUCCESS);
    EXPECT_EQ(GetAcrobatPath(), "/opt/reader");
}

TEST(PreloaderInkey, WaitsTheWholeTimeAndPumpsEventsMeanwhile) {
    ASSERT_TRUE(qelm::desktop::ensureApplication());
    bool fired = false;
    QTimer::singleShot(50, [&fired] { fired = true; });
    EXPECT_GE(Inkey(0.3, true), 0.3);
    EXPECT_TRUE(fired);

    bool firedWithoutEvents = false;
    QTimer::singleShot(0, [&firedWithoutEvents] { firedWithoutEvents = true; });
    EXPECT_GE(Inkey(0.05, false), 0.05);
    EXPECT_FALSE(firedWithoutEvents);
    QCoreApplication::processEvents();
    EXPECT_TRUE(firedWithoutEvents);
}

} // namespace
