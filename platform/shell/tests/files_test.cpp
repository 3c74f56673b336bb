/*
 * Checks copyFile and clearReadOnly inside a temporary folder whose "cd" and "system" subfolders
 * are recreated for each test. Copies are checked for content, permission bits, modification time
 * to the nanosecond, and no leftover temporary file. Replacement is checked through a new inode
 * while an old reader keeps its data, and a failure must leave the installed file and the folder
 * listing as they were. clearReadOnly must add only owner write and must refuse symbolic links,
 * leaving what they point to unchanged.
 */
#include <shell/files.h>

#include <testsupport/files.h>
#include <testsupport/tempdir.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qelm::shell {
namespace {

namespace fs = std::filesystem;
using qelm::testing::readFile;
using qelm::testing::TempDir;

void writeFile(const fs::path& path, const std::string& content) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before the caller reads or stats it. Binary mode keeps "\r\n" as written.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// EXPECT rather than ASSERT, because gtest's ASSERT needs a function returning void. On failure a
// zeroed struct is returned.
struct stat statOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

// Sets both the access time and the modification time to the same value.
void setModified(const fs::path& path, time_t seconds, long nanoseconds) {
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted, so the comparison does not depend on the order in which the folder lists its
    // entries.
    std::sort(names.begin(), names.end());
    return names;
}

class ShellFiles : public ::testing::Test {
protected:
    // Declared first so it is built before m_cd and m_system, whose initialisers use its path.
    TempDir m_dir;
    fs::path m_cd = m_dir.path() / "cd";
    fs::path m_system = m_dir.path() / "system";

    void SetUp() override {
        fs::create_directories(m_cd);
        fs::create_directories(m_system);
    }
};

TEST_F(ShellFiles, CopyKeepsContentModificationTimeAndMode) {
    struct Case {
        std::string content;
        mode_t mode;
    };
    // 200 KiB + 7 is 204807 bytes. That fills three 64 KiB copy buffers (196608 bytes) and leaves
    // 8199 bytes for a fourth, partial read. The i*31%251 pattern includes zero bytes and differs
    // from chunk to chunk, so a chunk out of place shows up.
    std::string large(200 * 1024 + 7, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 31 % 251);
    // Covers an empty file, a read-only source whose mode must still reach the copy, an
    // executable, and an owner-only mode.
    const Case cases[] = {{"", 0644}, {"catalogue\r\n\0data", 0444}, {large, 0755}, {"x", 0600}};
    for (const Case& c : cases) {
        const fs::path source = m_cd / "dbqelmcd.swd";
        const fs::path target = m_system / "dbqelmcd.swd";
        // Removed first because the previous case may have left the source 0444, which would stop
        // writeFile from opening it.
        fs::remove(source);
        writeFile(source, c.content);
        ASSERT_EQ(::chmod(source.c_str(), c.mode), 0);
        // The odd nanosecond value checks that sub-second precision survives the copy.
        setModified(source, 1000000000, 123456789);

        const FileResult result = copyFile(source, target);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(readFile(target), c.content);
        const struct stat copied = statOf(target);
        EXPECT_EQ(copied.st_mode & 07777, c.mode);
        EXPECT_EQ(copied.st_mtim.tv_sec, 1000000000);
        EXPECT_EQ(copied.st_mtim.tv_nsec, 123456789);
        // The same target is replaced on every round, so one name must remain and no hidden
        // temporary file.
        EXPECT_EQ(namesIn(m_system), std::vector<std::string>{"dbqelmcd.swd"}) << "no temporary file is left";
    }
}

TEST_F(ShellFiles, CopyReplacesTargetByRenameNeverWritingIntoIt) {
    const fs::path source = m_cd / "halvik.so";
    const fs::path target = m_system / "halvik.so";
    writeFile(source, "new library");
    // The old content is longer and read-only. Writing into it would need write permission and
    // could leave its tail behind, while a rename needs neither.
    writeFile(target, "the old library, longer than the new one");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    const ino_t oldInode = statOf(target).st_ino;
    // A reader that has the old file open keeps seeing all of it.
    const int reader = ::open(target.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);

    const FileResult result = copyFile(source, target);
    ASSERT_TRUE(result.ok) << result.error;

    EXPECT_EQ(readFile(target), "new library");
    // A different inode shows the target was replaced by a new file, not rewritten.
    EXPECT_NE(statOf(target).st_ino, oldInode);
    char buffer[64] = {};
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    // The descriptor opened before the copy still reads the old file in full.
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0), "the old library, longer than the new one");
}

TEST_F(ShellFiles, CopyToItselfKeepsTheFile) {
    const fs::path file = m_system / "rgsvr.swd";
    writeFile(file, "tool");
    setModified(file, 1200000000, 5);

    // The source is read completely into the temporary file before the rename, so copying a file
    // onto itself keeps its content and time.
    const FileResult result = copyFile(file, file);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(readFile(file), "tool");
    EXPECT_EQ(statOf(file).st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(namesIn(m_system), std::vector<std::string>{"rgsvr.swd"});
}

TEST_F(ShellFiles, FailedCopyLeavesTargetAndFolderAsTheyWere) {
    writeFile(m_system / "dbqelmcd.swd", "installed");
    fs::create_directories(m_cd / "folder");
    writeFile(m_cd / "dbqelmcd.swd", "cd");
    struct Case {
        fs::path source, target;
        const char* why;
    };
    // These fail at different steps: opening the source, the regular-file check, mkostemp in a
    // missing folder, and a rename onto a folder.
    const Case cases[] = {
        {m_cd / "missing.swd", m_system / "dbqelmcd.swd", "the source does not exist"},
        {m_cd / "folder", m_system / "dbqelmcd.swd", "the source is a folder"},
        {m_cd / "dbqelmcd.swd", m_system / "nofolder" / "dbqelmcd.swd", "the target's folder does not exist"},
        {m_cd / "dbqelmcd.swd", m_system, "the target is a folder"},
    };
    for (const Case& c : cases) {
        const FileResult result = copyFile(c.source, c.target);
        EXPECT_FALSE(result.ok) << c.why;
        EXPECT_FALSE(result) << c.why;
        // The message starts with "cannot copy <source> to <target>", so the source's path is
        // always in it.
        EXPECT_NE(result.error.find(c.source.string()), std::string::npos) << result.error;
        EXPECT_EQ(readFile(m_system / "dbqelmcd.swd"), "installed") << c.why;
        EXPECT_EQ(namesIn(m_system), std::vector<std::string>{"dbqelmcd.swd"}) << c.why;
    }
}

TEST_F(ShellFiles, ClearReadOnlyGivesOnlyTheOwnerWritePermission) {
    struct Case {
        mode_t before, after;
    };
    // Only the owner write bit is added: 0000 becomes 0200, and 0644, already writable, stays as
    // it is.
    const Case cases[] = {{0444, 0644}, {0400, 0600}, {0555, 0755}, {0644, 0644}, {0000, 0200}};
    const fs::path file = m_system / "dbqelmcd.swd";
    writeFile(file, "catalogue");
    for (const Case& c : cases) {
        ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
        const FileResult result = clearReadOnly(file);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(statOf(file).st_mode & 07777, c.after) << std::oct << c.before;
    }
    EXPECT_EQ(readFile(file), "catalogue");
}

TEST_F(ShellFiles, ClearReadOnlyLeavesTheTargetOfASymbolicLinkAlone) {
    struct Case {
        const char* why;
        fs::path target;
    };
    const fs::path readOnlyFile = m_cd / "passwd";
    const fs::path readOnlyFolder = m_cd / "etc";
    writeFile(readOnlyFile, "root:x:0:0");
    fs::create_directories(readOnlyFolder);
    ASSERT_EQ(::chmod(readOnlyFile.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(readOnlyFolder.c_str(), 0555), 0);
    // A link to nothing is refused too, since the link itself is opened and never followed.
    const Case cases[] = {
        {"a link to a read-only file elsewhere", readOnlyFile},
        {"a link to a read-only folder", readOnlyFolder},
        {"a link to nothing", m_cd / "missing"},
    };
    const fs::path link = m_system / "dbqelmcd.swd";
    for (const Case& c : cases) {
        fs::remove(link);
        fs::create_symlink(c.target, link);
        const FileResult result = clearReadOnly(link);
        EXPECT_FALSE(result.ok) << c.why;
        EXPECT_NE(result.error.find(link.string()), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("symbolic link"), std::string::npos) << result.error;
        EXPECT_TRUE(fs::is_symlink(link)) << c.why;
    }
    // The files the links pointed to keep their read-only modes and their content.
    EXPECT_EQ(statOf(readOnlyFile).st_mode & 07777, 0444u);
    EXPECT_EQ(statOf(readOnlyFolder).st_mode & 07777, 0555u);
    EXPECT_EQ(readFile(readOnlyFile), "root:x:0:0");
}

TEST_F(ShellFiles, ClearReadOnlyOfAMissingFileFailsNamingIt) {
    const fs::path missing = m_system / "missing.swd";
    // Opening fails with ENOENT, and the message still names the path.
    const FileResult result = clearReadOnly(missing);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(missing.string()), std::string::npos) << result.error;
}

} // namespace
} // namespace qelm::shell
