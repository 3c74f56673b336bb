// The shared test helpers: what every other test relies on them for.

#include <testsupport/backgroundprogram.h>
#include <testsupport/files.h>
#include <testsupport/missingtool.h>
#include <testsupport/programrun.h>
#include <testsupport/scopedenv.h>
#include <testsupport/tempdir.h>
#include <testsupport/temproot.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace qelm::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives nullopt for an unset variable, so the tests can tell unset apart from set to an empty
// string.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(TestSupportTempDir, GoesWithEverythingInItEvenReadOnly) {
    fs::path kept;
    {
        TempDir folder;
        ASSERT_FALSE(folder.path().empty());
        kept = folder.path();
        EXPECT_EQ(fs::canonical(kept), kept) << "no symbolic link in the path";
        writeFile(kept / "locked" / "file.txt", "x");
        // With no permission on the file and a folder its owner can only read, removal works only
        // because TempDir's destructor first gives owner permissions back to every entry.
        fs::permissions(kept / "locked" / "file.txt", fs::perms::none);
        fs::permissions(kept / "locked", fs::perms::owner_read);
    }
    // Checked after the block, once the destructor has run.
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TestSupportScopedEnv, RestoresTheValueOrItsAbsence) {
    ::setenv("QELM_TESTSUPPORT_PROBE", "before", 1);
    {
        ScopedEnv changed("QELM_TESTSUPPORT_PROBE", "during");
        EXPECT_EQ(variable("QELM_TESTSUPPORT_PROBE"), "during");
        // Two ScopedEnvs on one name nest: leaving the block destroys them in reverse order, so
        // the first one's saved "before" is what remains.
        ScopedEnv removed("QELM_TESTSUPPORT_PROBE", std::nullopt);
        EXPECT_EQ(variable("QELM_TESTSUPPORT_PROBE"), std::nullopt);
    }
    EXPECT_EQ(variable("QELM_TESTSUPPORT_PROBE"), "before");
    ::unsetenv("QELM_TESTSUPPORT_PROBE");
    { ScopedEnv added("QELM_TESTSUPPORT_PROBE", "during"); }
    // A variable absent before a ScopedEnv is absent again after it, not left set to an empty
    // value.
    EXPECT_EQ(variable("QELM_TESTSUPPORT_PROBE"), std::nullopt);
}

TEST(TestSupportFiles, WriteMakesFoldersAndThrowsWhenItCannot) {
    TempDir folder;
    // The embedded zero byte, 7 bytes in all, checks that both sides treat content as bytes rather
    // than as a C string.
    writeFile(folder.path() / "a" / "b.bin", std::string("one\0two", 7));
    EXPECT_EQ(readFile(folder.path() / "a" / "b.bin"), std::string("one\0two", 7));
    EXPECT_EQ(namesIn(folder.path() / "a"), std::vector<std::string>{"b.bin"});
    EXPECT_EQ(readFile(folder.path() / "missing"), "");
    // A folder cannot be made below a regular file, so the call throws; any std::exception is
    // accepted.
    EXPECT_THROW(writeFile(folder.path() / "a" / "b.bin" / "under-a-file", "x"), std::exception);
}

// The fixture as a test meets it: QELM_ROOT is root(), TMPDIR only on request.
class TestSupportTempRoot : public TempRoot {
protected:
    // Read before TempRoot::SetUp replaces it, so the test can check that TearDown brings it back.
    void SetUp() override {
        m_before = variable("QELM_ROOT");
        TempRoot::SetUp();
    }
    std::optional<std::string> m_before;
};

TEST_F(TestSupportTempRoot, PointsQelmRootAtItsOwnFolder) {
    EXPECT_EQ(variable("QELM_ROOT"), root().string());
    EXPECT_TRUE(fs::is_directory(root()));
    EXPECT_EQ(root().parent_path(), folder());
    const std::optional<std::string> tmpdir = variable("TMPDIR");
    useOwnTmpdir();
    EXPECT_EQ(variable("TMPDIR"), tmp().string());
    EXPECT_TRUE(fs::is_directory(tmp()));
    const fs::path own = folder();
    // Called directly to look at what it restores; when gtest calls it again after the test, it
    // only resets pointers that are already empty.
    TearDown();
    EXPECT_EQ(variable("TMPDIR"), tmpdir);
    EXPECT_EQ(variable("QELM_ROOT"), m_before);
    EXPECT_FALSE(fs::exists(own));
}

TEST(TestSupportRunProgram, PassesArgumentsEnvironmentAndFolderAndCollectsTheOutput) {
    TempDir folder;
    ProgramOptions options;
    // HOME mapped to nullopt takes it out of the child's environment, so the script prints
    // ${HOME-none} as "none".
    options.environment = {{"QELM_TESTSUPPORT_PROBE", "set"}, {"HOME", std::nullopt}};
    options.folder = folder.path();
    // With sh -c, the word after the script becomes $0 and "two words" becomes $1, kept whole
    // because no shell splits the argument vector.
    const ProgramRun run = runProgram("sh",
                                      {"-c",
                                       "printf '%s|%s|%s|' \"$1\" \"$QELM_TESTSUPPORT_PROBE\" \"${HOME-none}\"; pwd; "
                                       "echo oops >&2; exit 3",
                                       "sh", "two words"},
                                      options);
    EXPECT_EQ(run.exitCode, 3);
    // TempDir's path is canonical, so it matches what pwd prints.
    EXPECT_EQ(run.out, "two words|set|none|" + folder.path().string() + "\n");
    EXPECT_EQ(run.err, "oops\n");
    // posix_spawnp cannot start a path that does not exist, so runProgram leaves exitCode at -1
    // and puts a "cannot start" message in err.
    const ProgramRun missing = runProgram("/no/such/program", {});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.err, "");
}

TEST(TestSupportBackgroundProgram, ReportsOutputExitCodeSignalsAndBounds) {
    TempDir folder;
    BackgroundProgram quick("/bin/sh", {"-c", "echo ready; echo note >&2; exit 4"}, folder.path() / "quick");
    ASSERT_TRUE(quick.started());
    EXPECT_TRUE(quick.waitForOutput("ready", 30s));
    const ProgramRun ended = quick.wait();
    EXPECT_EQ(ended.exitCode, 4);
    EXPECT_EQ(ended.out, "ready\n");
    EXPECT_EQ(ended.err, "note\n");

    BackgroundProgram slow("/bin/sh", {"-c", "exec sleep 30"}, folder.path() / "slow");
    ASSERT_TRUE(slow.started());
    // After 50 ms the sleeping program has not ended, which waitFor reports as -1.
    EXPECT_EQ(slow.waitFor(50ms).exitCode, -1) << "still running";
    slow.signal(SIGTERM);
    // Ended by SIGTERM, the code is 128 + 15, the same convention runProgram uses.
    EXPECT_EQ(slow.waitFor(30s).exitCode, 128 + SIGTERM);

    BackgroundProgram missing("/no/such/program", {}, folder.path() / "missing");
    EXPECT_FALSE(missing.started());
    EXPECT_EQ(missing.wait().exitCode, -1) << "a program that never ran did not succeed";
}

void needsAToolThatIsMissing() {
    // The macro returns from this void function, so the ADD_FAILURE below runs only if it did not;
    // the streamed text is appended to its message.
    QELM_MISSING_TOOL("qelm-no-such-tool", "qelm-no-such-package") << " (for the drawing)";
    ADD_FAILURE() << "went on past the missing tool";
}

TEST(TestSupportMissingTool, FailsNamingThePackageUnlessSkippingIsAskedFor) {
    struct Case {
        std::optional<std::string> maySkip;
        bool skipped;
    };
    // Only the exact value "1" allows skipping; unset, "0" and empty must all fail fatally.
    for (const Case& c : {Case{std::nullopt, false}, Case{"0", false}, Case{"", false}, Case{"1", true}}) {
        SCOPED_TRACE(c.maySkip.value_or("<unset>"));
        const ScopedEnv maySkip(missingToolsMaySkipVariable, c.maySkip);
        ::testing::TestPartResultArray results;
        {
            // The fake reporter collects the result instead of letting it fail or skip this test,
            // so its kind and message can be inspected.
            const ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            needsAToolThatIsMissing();
        }
        // Exactly one result: the macro's own, and none from ADD_FAILURE.
        ASSERT_EQ(results.size(), 1);
        const ::testing::TestPartResult& result = results.GetTestPartResult(0);
        EXPECT_EQ(result.skipped(), c.skipped);
        EXPECT_EQ(result.fatally_failed(), !c.skipped);
        const std::string message = result.message();
        EXPECT_NE(message.find("qelm-no-such-tool is not installed (Debian package qelm-no-such-package)"),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find("(for the drawing)"), std::string::npos) << message;
        // The hint naming QELM_TESTS_MAY_SKIP=1 appears only when the test fails, since a skipping
        // run already has it set.
        EXPECT_EQ(message.find("QELM_TESTS_MAY_SKIP=1") != std::string::npos, !c.skipped) << message;
    }
}

} // namespace
} // namespace qelm::testing
