// Folders and path strings: the trailing-separator rules, which methods
// change the caller's variable, and the Integer limits of positions.

#include "halviktest.h"

#include <fstream>

using namespace halviktest;
using qelm::halvik::_clsdbole;

namespace {

using PathMethod = HRESULT (_clsdbole::*)(std::string*, std::string*);

// One row serves both the direct call through function and the late-bound call by method name, so
// both routes are held to the same expectations.
struct PathCase {
    const char* method;
    PathMethod function;
    std::string input;
    std::string result;
    std::string variableAfter; // the caller's variable after the call
};

// Traced from the rows: "/tmp/dir  " trims to "/tmp/dir", which lacks a separator, so "/" is added
// to the trimmed text. "/tmp/dir/  " ends in "/" once trimmed, so StripDirSep drops one character
// of the untrimmed text, a blank, giving "/tmp/dir/ ". Only AddDirSep and StripDirSep write their
// result back into the variable.
const PathCase kPathCases[] = {
    // AddDirSep: trailing blanks are ignored for the test; a path that ends in
    // a separator before its blanks is left as it is, blanks included.
    {"AddDirSep", &_clsdbole::AddDirSep, "/tmp/dir", "/tmp/dir/", "/tmp/dir/"},
    {"AddDirSep", &_clsdbole::AddDirSep, "/tmp/dir  ", "/tmp/dir/", "/tmp/dir/"},
    {"AddDirSep", &_clsdbole::AddDirSep, "/tmp/dir/ ", "/tmp/dir/ ", "/tmp/dir/ "},
    {"AddDirSep", &_clsdbole::AddDirSep, "/tmp/dir/", "/tmp/dir/", "/tmp/dir/"},
    {"AddDirSep", &_clsdbole::AddDirSep, "", "/", "/"},
    {"AddDirSep", &_clsdbole::AddDirSep, "   ", "/", "/"},
    {"AddDirSep", &_clsdbole::AddDirSep, "a\\b\\", "a\\b\\/", "a\\b\\/"}, // "\" is no separator here
    // StripDirSep: one character off the untrimmed text.
    {"StripDirSep", &_clsdbole::StripDirSep, "/tmp/dir/", "/tmp/dir", "/tmp/dir"},
    {"StripDirSep", &_clsdbole::StripDirSep, "/tmp/dir", "/tmp/dir", "/tmp/dir"},
    {"StripDirSep", &_clsdbole::StripDirSep, "/tmp/dir/  ", "/tmp/dir/ ", "/tmp/dir/ "},
    {"StripDirSep", &_clsdbole::StripDirSep, "/tmp/dir  ", "/tmp/dir  ", "/tmp/dir  "},
    {"StripDirSep", &_clsdbole::StripDirSep, "/", "", ""},
    {"StripDirSep", &_clsdbole::StripDirSep, "", "", ""},
    // StripFileName: the folder part, separator kept; the argument never changes.
    {"StripFileName", &_clsdbole::StripFileName, "/dir/file.htm", "/dir/", "/dir/file.htm"},
    {"StripFileName", &_clsdbole::StripFileName, "file.htm", "", "file.htm"},
    {"StripFileName", &_clsdbole::StripFileName, "/dir/", "/dir/", "/dir/"},
    {"StripFileName", &_clsdbole::StripFileName, "", "", ""},
    {"StripFileName", &_clsdbole::StripFileName, "a/b/c.d/e", "a/b/c.d/", "a/b/c.d/e"},
    // StripPathFile: the last segment.
    {"StripPathFile", &_clsdbole::StripPathFile, "/dir/file.htm", "file.htm", "/dir/file.htm"},
    {"StripPathFile", &_clsdbole::StripPathFile, "file.htm", "file.htm", "file.htm"},
    {"StripPathFile", &_clsdbole::StripPathFile, "/dir/", "", "/dir/"},
    {"StripPathFile", &_clsdbole::StripPathFile, "", "", ""},
    {"StripPathFile", &_clsdbole::StripPathFile, "a\\b\\c", "a\\b\\c", "a\\b\\c"},
    {"StripPathFile", &_clsdbole::StripPathFile, "/pastas/ação.htm", "ação.htm", "/pastas/ação.htm"},
};

// The base fixture is enough; these tests differ only in the calls they make.
class HalvikPathsTest : public HalvikTest {};

TEST_F(HalvikPathsTest, PathMethodsThroughTheInterface) {
    for (const PathCase& entry : kPathCases) {
        std::string variable = entry.input;
        // The output starts from a value no case expects, so a method that skipped writing it
        // would fail.
        std::string result = "stale";
        EXPECT_EQ((cls().*entry.function)(&variable, &result), qelm::com::hr::S_OK);
        EXPECT_EQ(result, entry.result) << entry.method << "(\"" << entry.input << "\")";
        EXPECT_EQ(variable, entry.variableAfter) << entry.method << "(\"" << entry.input << "\") variable";
    }
}

TEST_F(HalvikPathsTest, PathMethodsByNameWriteBackOnlyWhatTheyChange) {
    for (const PathCase& entry : kPathCases) {
        // args[0] is passed by reference, so after the call it holds what the method wrote back to
        // the caller's variable.
        std::vector<Variant> args = {entry.input};
        EXPECT_EQ(call(entry.method, args), Variant(entry.result)) << entry.method << "(\"" << entry.input << "\")";
        EXPECT_EQ(args[0], Variant(entry.variableAfter)) << entry.method << "(\"" << entry.input << "\") variable";
    }
}

TEST_F(HalvikPathsTest, FolderPartAndLastSegmentGiveTheTextBack) {
    // StripFileName keeps everything up to and including the last separator, and StripPathFile
    // keeps the rest, so for each input here the two rejoin. For example, "a//b" splits into "a//"
    // and "b", and "/" splits into "/" and the empty text.
    for (const std::string text : {"/a/b/c", "c", "/", "", "a//b", "/x/y/", "relative/name.txt"}) {
        std::string folder, segment, variable = text;
        ASSERT_EQ(cls().StripFileName(&variable, &folder), qelm::com::hr::S_OK);
        ASSERT_EQ(cls().StripPathFile(&variable, &segment), qelm::com::hr::S_OK);
        EXPECT_EQ(folder + segment, text);
    }
}

TEST_F(HalvikPathsTest, PositionsAreIntegers) {
    // Past 32767 characters the walk for the separator never starts: the whole
    // text is the last segment, and there is no folder part.
    std::string longPath = "/dir/" + std::string(40000, 'x');
    std::string result;
    EXPECT_EQ(cls().StripPathFile(&longPath, &result), qelm::com::hr::S_OK);
    EXPECT_EQ(result, longPath);
    EXPECT_EQ(cls().StripFileName(&longPath, &result), qelm::com::hr::S_OK);
    EXPECT_EQ(result, "");

    // StripDirSep's length overflows and the failure goes back to the caller.
    std::string longFolder(40000, 'x');
    longFolder += '/';
    // 40001 characters cannot be held as an Integer length, so the call returns raised error 6 and
    // the caller's variable keeps all 40001 characters.
    EXPECT_EQ(cls().StripDirSep(&longFolder, &result), raised(6));
    EXPECT_EQ(longFolder.size(), 40001u);
    // Characters, not bytes, are counted: 20000 two-byte letters fit.
    std::string accented;
    for (int i = 0; i < 20000; ++i)
        accented += "é";
    // The folder is 40001 bytes but only 20001 characters, well under 32767, so the separator
    // comes off and error 6 does not arise.
    std::string folder = accented + "/";
    EXPECT_EQ(cls().StripDirSep(&folder, &result), qelm::com::hr::S_OK);
    EXPECT_EQ(result, accented);
}

TEST_F(HalvikPathsTest, StripTerminatorCutsAtTheFirstNul) {
    struct Case {
        std::string input;
        std::string result;
    };
    // The last row puts the NUL at index 32766, which is character position 32767, the largest
    // that still fits. The check after the loop moves it one further.
    const Case cases[] = {
        {"no terminator", "no terminator"},
        {std::string("abc\0def", 7), "abc"},
        {std::string("\0abc", 4), ""},
        {std::string("a\0b\0c", 5), "a"},
        {"", ""},
        {std::string(32766, 'x') + std::string(1, '\0') + "tail", std::string(32766, 'x')}, // NUL at 32767
    };
    for (const Case& entry : cases) {
        std::string result = "stale";
        EXPECT_EQ(cls().StripTerminator(entry.input, &result), qelm::com::hr::S_OK);
        EXPECT_EQ(result, entry.result) << "input of " << entry.input.size() << " bytes";
    }
    std::string result;
    // 32767 x's put the NUL at position 32768, so this call raises error 6 instead of cutting.
    EXPECT_EQ(cls().StripTerminator(std::string(32767, 'x') + std::string(1, '\0'), &result), raised(6))
        << "a NUL at position 32768 is past an Integer";
    // With no NUL there is no position to compute, so even 40000 characters come back whole.
    EXPECT_EQ(cls().StripTerminator(std::string(40000, 'x'), &result), qelm::com::hr::S_OK)
        << "without a NUL there is no position to hold";
    EXPECT_EQ(result.size(), 40000u);

    std::vector<Variant> args = {std::string("kept\0cut", 8)};
    EXPECT_EQ(call("StripTerminator", args), Variant("kept"));
    // StripTerminator takes its text by value, so the late-bound argument keeps its NUL and tail.
    EXPECT_EQ(args[0], Variant(std::string("kept\0cut", 8))) << "passed by value";
}

TEST_F(HalvikPathsTest, SystemAndWindowsFoldersEndInOneSeparator) {
    std::string folder;
    ASSERT_EQ(cls().GetWindowsSysDir(&folder), qelm::com::hr::S_OK);
    EXPECT_EQ(folder, root().string() + "/system/");
    // The system folder need not exist beforehand; the first call creates it below the root.
    EXPECT_TRUE(fs::is_directory(root() / "system")) << "made on first use";
    ASSERT_EQ(cls().GetWindowsDir(&folder), qelm::com::hr::S_OK);
    EXPECT_EQ(folder, root().string() + "/");
    EXPECT_EQ(call("GetWindowsSysDir"), Variant(root().string() + "/system/"));

    // A root given with its separator keeps exactly one.
    setenv("QELM_ROOT", (root().string() + "/").c_str(), 1);
    // QELM_ROOT now ends in a separator, yet the folder must still end in exactly one.
    ASSERT_EQ(cls().GetWindowsDir(&folder), qelm::com::hr::S_OK);
    EXPECT_EQ(folder, root().string() + "/");
}

TEST_F(HalvikPathsTest, FoldersThatCannotBeHadGiveTheEmptyText) {
    const fs::path file = root() / "plain-file";
    std::ofstream(file) << "not a folder";
    // The second path adds 100 + 1 + 100 + 1 + 60 = 262 characters after the root, more than the
    // 255 the buffer comment names.
    const fs::path unusable[] = {
        file / "root",                                                                 // below a file: cannot be made
        root() / std::string(100, 'a') / std::string(100, 'b') / std::string(60, 'c'), // past the 255 buffer
    };
    for (const fs::path& folder : unusable) {
        // Each unusable root must give the empty text with S_OK, not an error. result is reset
        // before each call so each method's own write is checked.
        setenv("QELM_ROOT", folder.c_str(), 1);
        std::string result = "stale";
        EXPECT_EQ(cls().GetWindowsSysDir(&result), qelm::com::hr::S_OK);
        EXPECT_EQ(result, "") << folder;
        result = "stale";
        EXPECT_EQ(cls().GetWindowsDir(&result), qelm::com::hr::S_OK);
        EXPECT_EQ(result, "") << folder;
    }
}

} // namespace
