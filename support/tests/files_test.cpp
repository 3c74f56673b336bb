// Files and error messages: FileExist, EraseFile with wildcards and its
// failures, and the message box texts, read from standard error as the
// unattended mode writes them.

#include "halviktest.h"
#include <testsupport/stderrcapture.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

using namespace halviktest;

namespace {

// The title that follows the error number in every box; shownBox builds it as "(" + number +
// kTitleTail inside brackets, so number 53 gives "(53" followed by this tail.
const std::string kTitleTail = ") - Mensagem de Erro do Sistema";

// What ShowErrorMessage leaves on standard error unattended: the beep, then the box.
std::string shownBox(int number, const std::string& text) {
    // The text is compared byte for byte: a beep character, the bracketed title, one blank, the
    // message and a final newline. An empty message still leaves "] " followed by the newline.
    return "\a[(" + std::to_string(number) + kTitleTail + "] " + text + "\n";
}

// These three messages are kept character for character as the methods print them, spacing and
// spelling included, because every check against shownBox is an exact string comparison.
const std::string kNotFound = "Arquivo informado não foi encontrado...";
const std::string kFolderMissing = "Diretório ou Pasta informada não foi encotrada...";
const std::string kInUse = "O Banco de Dados está em uso por outro usuário. \n"
                           "\n"
                           "Se o sistema esta ligado a uma rede local, favor \n"
                           "avisar todos os usuário do sistema que finalizem \n"
                           "o mesmo para proceguir. Caso  isso  não  resolva, \n"
                           "finalize todos os aplicativos e Reinicie o Computador.\n"
                           "\n"
                           "Se depois de todas as precauções realizadas o Erro\n"
                           "permanecer, então contate o departamento responsável.";

// Each test gets a fresh files folder under the temporary root of the base fixture, so wildcard
// deletions see just the files that test created there.
class HalvikFilesTest : public HalvikTest {
protected:
    void SetUp() override {
        HalvikTest::SetUp();
        m_dir = root() / "files";
        fs::create_directories(m_dir);
    }

    fs::path make(const std::string& name, const std::string& content = "data") {
        fs::path file = m_dir / name;
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before its path is returned. An empty content gives a zero-byte file.
        std::ofstream(file) << content;
        return file;
    }

    // EraseFile through the interface, with what it showed.
    bool erase(const std::string& name, std::string* shown) {
        // A copy goes in by pointer so the check below can see whether EraseFile touched the
        // caller's text.
        std::string variable = name;
        qelm::halvik::VARIANT_BOOL result = qelm::halvik::VARIANT_TRUE;
        StderrCapture capture;
        // The call returns S_OK whether or not anything was erased. Failure shows in the result
        // flag and in the box captured here, which is why the capture wraps this call.
        EXPECT_EQ(cls().EraseFile(&variable, &result), qelm::com::hr::S_OK);
        *shown = capture.text();
        EXPECT_EQ(variable, name) << "the argument is not changed";
        return result != qelm::halvik::VARIANT_FALSE;
    }

    fs::path m_dir;
};

TEST_F(HalvikFilesTest, FileExistIsWhetherTheFileOpensForReading) {
    const fs::path file = make("present.txt");
    const fs::path empty = make("empty.txt", "");
    // A named pipe readable and writable by the owner, to show that FileExist also accepts what is
    // not a regular file.
    mkfifo((m_dir / "pipe").c_str(), 0600);
    struct Case {
        std::string name;
        bool exists;
    };
    const Case cases[] = {
        {file.string(), true},
        {empty.string(), true},
        {(m_dir / "pipe").string(), true}, // opens at once without blocking
        {m_dir.string(), false},           // a folder
        {(m_dir / "missing.txt").string(), false},
        {"", false},
        {file.string() + std::string(1, '\0') + "x", false}, // not a valid name
    };
    // Each case starts from VARIANT_FALSE and expects S_OK even for an empty or invalid name, so
    // the answer travels in result alone.
    for (const Case& entry : cases) {
        std::string name = entry.name;
        qelm::halvik::VARIANT_BOOL result = qelm::halvik::VARIANT_FALSE;
        EXPECT_EQ(cls().FileExist(&name, &result), qelm::com::hr::S_OK);
        EXPECT_EQ(result, entry.exists ? qelm::halvik::VARIANT_TRUE : qelm::halvik::VARIANT_FALSE) << entry.name;
    }
    EXPECT_EQ(call("FileExist", {file.string()}), Variant(true));
    EXPECT_EQ(call("FileExist", {m_dir.string()}), Variant(false));
}

TEST_F(HalvikFilesTest, FileExistIsFalseForAFileThatCannotBeRead) {
    // Permission bits do not stop root from opening a file, so the unreadable case cannot be
    // produced there.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: every file can be read";
    const fs::path file = make("locked.txt");
    fs::permissions(file, fs::perms::none);
    std::string name = file.string();
    qelm::halvik::VARIANT_BOOL result = qelm::halvik::VARIANT_TRUE;
    EXPECT_EQ(cls().FileExist(&name, &result), qelm::com::hr::S_OK);
    EXPECT_EQ(result, qelm::halvik::VARIANT_FALSE);
}

TEST_F(HalvikFilesTest, EraseFileDeletesEveryMatchingFile) {
    // The names give each pattern below near misses: a longer stem, an extension with an extra
    // letter, and a name with no dot.
    for (const char* name : {"a.tmp", "b.tmp", "long.tmp", "keep.txt", "a.tmpx", "noext"})
        make(name);
    fs::create_directories(m_dir / "sub.tmp");
    make(".hidden.tmp");
    std::string shown;

    // The three erasures run in order and build on one another. After ?.tmp removes a.tmp and
    // b.tmp, *.tmp removes long.tmp, and *.* then takes keep.txt, a.tmpx and noext, leaving the
    // folder and the hidden file.
    EXPECT_TRUE(erase((m_dir / "?.tmp").string(), &shown));
    EXPECT_EQ(shown, "");
    EXPECT_FALSE(fs::exists(m_dir / "a.tmp"));
    EXPECT_FALSE(fs::exists(m_dir / "b.tmp"));
    EXPECT_TRUE(fs::exists(m_dir / "long.tmp")) << "? is one character";

    EXPECT_TRUE(erase((m_dir / "*.tmp").string(), &shown));
    EXPECT_EQ(shown, "");
    EXPECT_FALSE(fs::exists(m_dir / "long.tmp"));
    EXPECT_TRUE(fs::exists(m_dir / "a.tmpx"));
    EXPECT_TRUE(fs::exists(m_dir / "keep.txt"));
    EXPECT_TRUE(fs::is_directory(m_dir / "sub.tmp")) << "folders are not files";
    EXPECT_TRUE(fs::exists(m_dir / ".hidden.tmp")) << "hidden files are not matched by a wildcard";

    EXPECT_TRUE(erase((m_dir / "*.*").string(), &shown));
    EXPECT_FALSE(fs::exists(m_dir / "noext")) << "*.* matches a name without extension too";
    EXPECT_FALSE(fs::exists(m_dir / "keep.txt"));
    EXPECT_TRUE(fs::exists(m_dir / ".hidden.tmp"));

    // A plain name without wildcards erases that one file and shows no box.
    const fs::path single = make("single.dat");
    EXPECT_TRUE(erase(single.string(), &shown));
    EXPECT_FALSE(fs::exists(single));
    EXPECT_EQ(shown, "");
}

TEST_F(HalvikFilesTest, EraseFileShowsWhyItFailed) {
    const fs::path readOnly = make("readonly.txt");
    // Owner and group may read, but nobody may write. The test expects EraseFile to refuse this
    // file with box 75 and leave it in place.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    make("other.txt");
    struct Case {
        std::string name;
        int number;
        std::string text;
    };
    // Box 53 covers a name that matches nothing, including a wildcard with no match, an empty name
    // and a name ending in a separator. Box 76 covers a folder part that is missing or is a
    // regular file.
    const Case cases[] = {
        {(m_dir / "missing.txt").string(), 53, kNotFound},
        {(m_dir / "*.none").string(), 53, kNotFound},
        {m_dir.string() + "/", 53, kNotFound},
        {"", 53, kNotFound},
        {(root() / "no-folder" / "x.txt").string(), 76, kFolderMissing},
        {(root() / "no-folder" / "*.txt").string(), 76, kFolderMissing},
        {(m_dir / "other.txt" / "x").string(), 76, kFolderMissing},
        {readOnly.string(), 75, kInUse},
    };
    for (const Case& entry : cases) {
        std::string shown;
        EXPECT_FALSE(erase(entry.name, &shown)) << entry.name;
        EXPECT_EQ(shown, shownBox(entry.number, entry.text)) << entry.name;
    }
    EXPECT_TRUE(fs::exists(readOnly)) << "a read-only file is not deleted";
    EXPECT_TRUE(fs::exists(m_dir / "other.txt"));

    StderrCapture capture;
    // Called late-bound, the failure still comes back as a false return plus a box on standard
    // error, not as a raised error.
    EXPECT_EQ(call("EraseFile", {(m_dir / "missing.txt").string()}), Variant(false)) << "no error goes back";
    EXPECT_EQ(capture.text(), shownBox(53, kNotFound));
}

TEST_F(HalvikFilesTest, ShowErrorMessageTextsAndTitle) {
    struct Case {
        std::int32_t number;
        std::string text;
    };
    // Numbers outside the known texts, small, large or negative, still produce a box with the
    // number in its title and an empty message.
    const Case cases[] = {
        {53, kNotFound}, {75, kInUse}, {76, kFolderMissing}, {3204, "Banco de Dados já existe"},
        {9999, ""}, // outside the table, no failure pending: an empty message
        {5, ""},         {-1, ""},
    };
    for (const Case& entry : cases) {
        std::int32_t number = entry.number;
        StderrCapture capture;
        EXPECT_EQ(cls().ShowErrorMessage(&number), qelm::com::hr::S_OK);
        EXPECT_EQ(capture.text(), shownBox(entry.number, entry.text)) << entry.number;
        // The number is passed by pointer, yet it must come back unchanged.
        EXPECT_EQ(number, entry.number);
    }
    // The nine lines of 75 as they stand, blanks at their ends included.
    EXPECT_EQ(std::count(kInUse.begin(), kInUse.end(), '\n'), 8);

    StderrCapture capture;
    // A named vector selects the lvalue overload of call. The method returns an empty Variant
    // while still showing the box.
    std::vector<Variant> args = {std::int32_t(76)};
    EXPECT_EQ(call("ShowErrorMessage", args), Variant());
    EXPECT_EQ(capture.text(), shownBox(76, kFolderMissing));
}

} // namespace
