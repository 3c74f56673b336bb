// Whether a file opens for reading, for every kind of name the routines meet,
// a pipe without a writer among them: it must answer at once, not wait for one.

#include <routines/fileexist.h>

#include <testsupport/temproot.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <ostream>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct FileCase {
    const char* label;
    // Makes what the case needs in the folder and gives the name to test.
    std::function<std::string(const fs::path& folder)> make;
    bool exists;
};

std::string writeFile(const fs::path& file, const std::string& content) {
    std::ofstream(file) << content;
    return file.string();
}

// Test names and failures show the case by its label.
void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.label;
}

const FileCase kFileCases[] = {
    {"a file", [](const fs::path& d) { return writeFile(d / "present.txt", "data"); }, true},
    {"an empty file", [](const fs::path& d) { return writeFile(d / "empty.txt", ""); }, true},
    {"a pipe without a writer",
     [](const fs::path& d) {
         ::mkfifo((d / "pipe").c_str(), 0600);
         return (d / "pipe").string();
     },
     true},
    {"a link to a file",
     [](const fs::path& d) {
         fs::create_symlink(writeFile(d / "target.txt", "x"), d / "link");
         return (d / "link").string();
     },
     true},
    {"a folder", [](const fs::path& d) { return d.string(); }, false},
    {"a link to a folder",
     [](const fs::path& d) {
         fs::create_directory_symlink(d, d / "folderlink");
         return (d / "folderlink").string();
     },
     false},
    {"a link to nothing",
     [](const fs::path& d) {
         fs::create_symlink(d / "gone", d / "dangling");
         return (d / "dangling").string();
     },
     false},
    {"a missing file", [](const fs::path& d) { return (d / "missing.txt").string(); }, false},
    {"a file in a missing folder", [](const fs::path& d) { return (d / "nofolder" / "x.txt").string(); }, false},
    {"the empty name", [](const fs::path&) { return std::string(); }, false},
    // The system would see only the part before the NUL: an existing file.
    {"a name holding a NUL", [](const fs::path& d) { return writeFile(d / "cut.txt", "x") + "\0.other"s; }, false},
};

class FileExistTest : public qelm::testing::TempRoot, public ::testing::WithParamInterface<FileCase> {};

// The answer, or nothing when the open still hangs after a while; a hanging
// open on a pipe is then released by opening its other end.
std::optional<bool> answerInTime(const std::string& name) {
    std::future<bool> answer =
        std::async(std::launch::async, [name] { return qelm::routines::fileOpensForReading(name); });
    if (answer.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
        return answer.get();
    const int writer = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);
    answer.wait();
    if (writer >= 0)
        ::close(writer);
    return std::nullopt;
}

TEST_P(FileExistTest, AnswersAtOnceWhetherTheFileOpensForReading) {
    const std::string name = GetParam().make(root());
    const std::optional<bool> answer = answerInTime(name);
    ASSERT_TRUE(answer.has_value()) << "the test of " << GetParam().label << " waited";
    EXPECT_EQ(*answer, GetParam().exists) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(Names, FileExistTest, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<FileCase>& info) {
                             std::string name;
                             for (const char* c = info.param.label; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

class FileExistPermissionsTest : public qelm::testing::TempRoot {};

TEST_F(FileExistPermissionsTest, AFileThatCannotBeReadIsNoFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: every file can be read";
    const std::string file = writeFile(root() / "locked.txt", "x");
    fs::permissions(file, fs::perms::none);
    EXPECT_FALSE(qelm::routines::fileOpensForReading(file));
}

} // namespace
