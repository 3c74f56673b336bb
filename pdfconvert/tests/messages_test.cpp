// The converter's failures as a publisher reads them: in Portuguese, naming
// the file concerned, never the standard library's English text.
#include "errors.h"
#include "messages.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

namespace fs = std::filesystem;
using namespace qelm::kestrin;

namespace {

// What the error trap of a run makes of the failure the action raises.
ErrorDescription describedFailure(const std::function<void()>& action) {
    // currentError is called inside the catch block, while whatever the action threw, of any type,
    // is still the exception being handled.
    try {
        action();
    } catch (...) {
        return currentError();
    }
    // Reached only when the action returned normally: the test is marked failed but goes on, and
    // the empty description then fails the caller's own expectations as well.
    ADD_FAILURE() << "the action did not fail";
    return {};
}

// One filesystem failure: the action runs against a fresh temporary folder, and the text it
// produces must contain that folder joined with file, plus the Portuguese sentence.
struct FilesystemCase {
    const char* name;
    std::function<void(const fs::path& folder)> action;
    const char* file;     // below the folder, the file the text must name
    const char* sentence; // what the text must say was not possible
};

class FilesystemFailureTest : public ::testing::TestWithParam<FilesystemCase> {};

TEST_P(FilesystemFailureTest, IsPortugueseAndNamesTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path folder = dir.path().toStdString();
    // A regular file named arvore is made up front, so the FolderOverAFile case asks for a folder
    // below a file, which create_directories cannot make.
    std::ofstream(folder / "arvore") << "a file where a folder is expected";

    const ErrorDescription error = describedFailure([&] { GetParam().action(folder); });

    // Each filesystem failure, whatever its cause, must come out with the one number
    // kPathFileAccessError.
    EXPECT_EQ(error.number, kPathFileAccessError);
    EXPECT_NE(error.text.find((folder / GetParam().file).string()), std::string::npos) << error.text;
    EXPECT_NE(error.text.find(GetParam().sentence), std::string::npos) << error.text;
    // Neither the standard library's "filesystem error" prefix nor its English "cannot" may reach
    // the text.
    EXPECT_EQ(error.text.find("filesystem error"), std::string::npos) << error.text;
    EXPECT_EQ(error.text.find("cannot"), std::string::npos) << error.text;
}

const FilesystemCase kFilesystemCases[] = {
    // The case a publisher met: a file stands where the destination folder goes.
    {"FolderOverAFile", [](const fs::path& f) { fs::create_directories(f / "arvore" / "010203"); }, "arvore/010203",
     "Não foi possível criar a pasta"},
    {"CopyOfAMissingFile", [](const fs::path& f) { fs::copy_file(f / "falta.pdf", f / "copia.pdf"); }, "falta.pdf",
     "Não foi possível copiar o arquivo"},
    {"RemovalOfAFullFolder",
     [](const fs::path& f) {
         // The inner folder makes cheia non-empty, so fs::remove, which does not recurse, fails on
         // it.
         fs::create_directories(f / "cheia" / "dentro");
         fs::remove(f / "cheia");
     },
     "cheia", "Não foi possível apagar"},
};

// Each case's name becomes the test's suffix, e.g.
// Converter/FilesystemFailureTest.IsPortugueseAndNamesTheFile/FolderOverAFile.
INSTANTIATE_TEST_SUITE_P(Converter, FilesystemFailureTest, ::testing::ValuesIn(kFilesystemCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConverterMessagesTest, EachOwnFailureNamesItsFileAndSaysWhatToDo) {
    struct Case {
        std::string text;
        const char* file;
        const char* advice;
    };
    // Each message builder is called directly with a path and a cause. The text must contain the
    // path verbatim and advice that fits the cause: a denied permission asks for the permissions
    // to be checked, a read-only file system asks for a writable disk, no space asks for space to
    // be freed, and an error number of 0 with no text falls back to trying again.
    const Case cases[] = {
        {messages::folderNotCreated("/dados/arvore/010203", std::make_error_code(std::errc::permission_denied)),
         "/dados/arvore/010203", "Verifique as permissões"},
        {messages::folderNotCreated("/cd/arvore", std::make_error_code(std::errc::read_only_file_system)), "/cd/arvore",
         "disco gravável"},
        {messages::targetFolderMissing("/dados/arvore/010203"), "/dados/arvore/010203", "Crie a pasta"},
        {messages::pdfNotCopied("/dados/ab0101.pdf", ENOSPC, "cannot copy /x to /dados/ab0101.pdf: No space left"),
         "/dados/ab0101.pdf", "Libere espaço"},
        {messages::pdfNotCopied("/dados/ab0101.pdf", 0, {}), "/dados/ab0101.pdf", "Tente de novo"},
        {messages::pdfIncomplete("/dados/ab0101.pdf"), "/dados/ab0101.pdf", "converta o documento de novo"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(c.text.find(c.file), std::string::npos) << c.text;
        EXPECT_NE(c.text.find(c.advice), std::string::npos) << c.text;
    }
}

TEST(ConverterMessagesTest, UnattendedRunKeepsTheErrorNumberAndSaysHowToGoOn) {
    const std::string line = messages::runEndedOnError(5216, "impressora ausente");
    // rfind at position 0 is a starts-with test: the line must open with the program's prefix, the
    // error number and the cause, carry advice on going on, and end in a newline.
    EXPECT_EQ(line.rfind("kestrin: a conversão em lote parou no erro 5216: impressora ausente\n", 0), 0u) << line;
    EXPECT_NE(line.find("execute a conversão de novo"), std::string::npos) << line;
    EXPECT_EQ(line.back(), '\n');
}

} // namespace
