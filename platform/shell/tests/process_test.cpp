/*
 * Tests of startProgram, run against the program whose path SHELL_PROBE gives. The helper probe
 * puts the mode and the output file in front of the arguments, starts that program and waits for
 * it, then reads back the NUL-separated fields it wrote. Other tests read the started flag, pid,
 * exit code and error text of the ProcessResult directly. The cases cover arguments passed with
 * nothing interpreted, exit codes and signal deaths, failures returned rather than run through a
 * shell, PATH search for bare names only, environment inheritance and QELM_HIDDEN, standard input
 * for hidden programs, and reaping of children that were not waited for.
 */
#include <shell/process.h>

#include <testsupport/files.h>
#include <testsupport/scopedenv.h>
#include <testsupport/tempdir.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Declared for the posix_spawn call below, which starts a child of the test's own with the current
// environment.
extern char** environ;

namespace qelm::shell {
namespace {

namespace fs = std::filesystem;
using qelm::testing::readFile;
using qelm::testing::ScopedEnv;
using qelm::testing::TempDir;

const std::string kProbe = SHELL_PROBE;

// Splits the file at each NUL, the separator the probe writes after every field, so an empty
// argument comes back as an empty field. A missing or unreadable file gives no fields.
std::vector<std::string> readFields(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> fields;
    std::string field;
    while (std::getline(file, field, '\0'))
        fields.push_back(field);
    return fields;
}

// Polls every 10 ms for about 30 seconds (3000 tries), then checks once more, so a condition that
// turns true during the last sleep still counts.
bool waitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 3000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// A zombie keeps its /proc entry until its parent reaps it.
bool processGone(int pid) {
    // The /proc check ties this helper to Linux.
    return !fs::exists("/proc/" + std::to_string(pid));
}

class ShellProcess : public ::testing::Test {
protected:
    TempDir m_dir;
    // Built from m_dir, so m_dir must stay declared before it: members are initialized in the
    // order they are declared.
    fs::path m_out = m_dir.path() / "out";

    // Runs the probe and waits; returns what it wrote.
    std::vector<std::string> probe(const std::string& mode, std::vector<std::string> rest,
                                   WindowStyle style = WindowStyle::Normal) {
        // For example, probe("env", {"A"}) runs the program with the arguments env, m_out and A,
        // the order "MODE OUT ..." the probe reads.
        rest.insert(rest.begin(), {mode, m_out.string()});
        // The last argument asks startProgram to wait, so the file is complete before readFields
        // opens it.
        const ProcessResult result = startProgram(kProbe, rest, style, true);
        EXPECT_TRUE(result.started) << result.error;
        EXPECT_EQ(result.exitCode, 0);
        return readFields(m_out);
    }
};

TEST_F(ShellProcess, ArgumentsArriveExactlyAsGivenWithNothingInterpreted) {
    // Each entry holds something a shell would split, expand, quote, glob or redirect, or an empty
    // string, a newline, a tab or non-ASCII text; the probe must get each one byte for byte.
    const std::vector<std::string> arguments = {
        "two words",
        "\"double quoted\"",
        "'single quoted'",
        "$HOME",
        "${PATH}",
        "a;b",
        "a && b",
        "`id`",
        "$(id)",
        "*",
        "~",
        "back\\slash",
        "",
        "line\nbreak",
        "tab\there",
        "> redirect",
        "| pipe",
        "ação €",
        "/s",
        "-r",
    };
    EXPECT_EQ(probe("argv", arguments), arguments);
}

TEST_F(ShellProcess, ExitCodeAndSignalAreReportedWhenWaiting) {
    struct Case {
        std::string mode, value;
        int exitCode;
    };
    // A death by signal is reported as 128 plus the signal number; for example, SIGTERM (15) gives
    // 143.
    const Case cases[] = {
        {"exit", "0", 0},
        {"exit", "1", 1},
        {"exit", "42", 42},
        {"exit", "255", 255},
        {"signal", std::to_string(SIGTERM), 128 + SIGTERM},
        {"signal", std::to_string(SIGKILL), 128 + SIGKILL},
    };
    for (const Case& c : cases) {
        const ProcessResult result = startProgram(kProbe, {c.mode, c.value}, WindowStyle::Hidden, true);
        ASSERT_TRUE(result.started) << result.error;
        EXPECT_GT(result.pid, 0);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.mode << " " << c.value;
        EXPECT_TRUE(result.error.empty());
    }
}

TEST_F(ShellProcess, ProgramThatCannotRunIsAFailureTheCallerSees) {
    const fs::path plain = m_dir.path() / "plain.txt";
    std::ofstream(plain) << "not a program";
    ::chmod(plain.c_str(), 0644);
    // Executable but neither a binary nor a script with "#!": it must not be handed to a shell.
    const fs::path script = m_dir.path() / "noshebang";
    std::ofstream(script) << "touch " << (m_dir.path() / "ran").string() << "\n";
    ::chmod(script.c_str(), 0755);
    fs::create_directories(m_dir.path() / "folder");
    struct Case {
        std::string program;
        const char* why;
    };
    // Each case is tried both waiting and not waiting, and must give started false, pid -1 and an
    // error text containing the program name. For the empty name, the find check always matches.
    const Case cases[] = {
        {(m_dir.path() / "missing").string(), "no such file"},
        {"qelm-no-such-program-anywhere", "not found in PATH"},
        {plain.string(), "no execute permission"},
        {script.string(), "not a program"},
        {(m_dir.path() / "folder").string(), "a folder"},
        {"", "no name"},
    };
    for (const Case& c : cases) {
        for (bool wait : {true, false}) {
            const ProcessResult result = startProgram(c.program, {"exit", "0"}, WindowStyle::Normal, wait);
            EXPECT_FALSE(result.started) << c.why;
            EXPECT_FALSE(result.error.empty()) << c.why;
            EXPECT_EQ(result.pid, -1) << c.why;
            EXPECT_NE(result.error.find(c.program), std::string::npos) << result.error;
        }
    }
    // "ran" would exist only if the script without "#!" had been run through a shell.
    EXPECT_FALSE(fs::exists(m_dir.path() / "ran"));
}

TEST_F(ShellProcess, BareNameIsSearchedInPathAndNameWithSlashIsNot) {
    const fs::path bin = m_dir.path() / "bin";
    fs::create_directories(bin);
    fs::copy_file(kProbe, bin / "qelm-probe");
    // The first PATH entry does not exist, so the search has to move past it to reach the copy in
    // bin.
    ScopedEnv path("PATH", "/nonexistent-folder:" + bin.string());

    const ProcessResult found = startProgram("qelm-probe", {"exit", "7"}, WindowStyle::Normal, true);
    ASSERT_TRUE(found.started) << found.error;
    EXPECT_EQ(found.exitCode, 7);

    // A name with "/" is taken from the current folder, never looked up in PATH.
    ScopedEnv parentInPath("PATH", m_dir.path().string());
    // m_dir is now the only PATH entry, and bin/qelm-probe would be found there, so a failed start
    // shows that the name was resolved from the current folder only.
    ASSERT_NE(fs::current_path(), m_dir.path());
    const ProcessResult relative = startProgram("bin/qelm-probe", {"exit", "7"}, WindowStyle::Normal, true);
    EXPECT_FALSE(relative.started);
}

TEST_F(ShellProcess, EnvironmentIsInheritedAndHiddenIsMarked) {
    const std::string value = "a b $HOME;`id` \"q\" ção";
    ScopedEnv custom("QELM_SHELL_TEST_VALUE", value);
    ScopedEnv root("QELM_ROOT", (m_dir.path() / "root").string());
    // Set in this process as if it had been started hidden itself.
    ScopedEnv hidden("QELM_HIDDEN", "1");
    struct Case {
        WindowStyle style;
        std::string hidden;
    };
    // QELM_HIDDEN is set in this process, yet a Normal start must reach the probe with it unset; a
    // Hidden start passes "1".
    for (const Case& c : {Case{WindowStyle::Hidden, "1"}, Case{WindowStyle::Normal, "<unset>"}}) {
        const std::vector<std::string> expected = {value, (m_dir.path() / "root").string(), c.hidden};
        EXPECT_EQ(probe("env", {"QELM_SHELL_TEST_VALUE", "QELM_ROOT", "QELM_HIDDEN"}, c.style), expected);
    }
}

TEST_F(ShellProcess, HiddenProgramReadsNoInput) {
    // The probe decides "null" by comparing the device of its standard input with /dev/null's.
    EXPECT_EQ(probe("stdin", {}, WindowStyle::Hidden), std::vector<std::string>{"null"});
}

TEST_F(ShellProcess, WithoutWaitReturnsWhileTheProgramRunsAndLeavesNoZombie) {
    const fs::path go = m_dir.path() / "go";
    const fs::path done = m_dir.path() / "done";
    const ProcessResult result =
        startProgram(kProbe, {"await", go.string(), done.string()}, WindowStyle::Normal, false);
    ASSERT_TRUE(result.started) << result.error;
    ASSERT_GT(result.pid, 0);
    // A program that was not waited for has no exit code yet, which is reported as -1.
    EXPECT_EQ(result.exitCode, -1);
    // The probe cannot end before "go" exists, so the call did not wait for it.
    EXPECT_FALSE(fs::exists(done));
    EXPECT_FALSE(processGone(result.pid));

    // Callers that wait for their own children still can, meanwhile.
    const ProcessResult waited = startProgram(kProbe, {"exit", "3"}, WindowStyle::Normal, true);
    EXPECT_EQ(waited.exitCode, 3);
    pid_t own = -1;
    std::vector<std::string> argv = {kProbe, "exit", "5"};
    char* ownArgv[] = {argv[0].data(), argv[1].data(), argv[2].data(), nullptr};
    // This child is started outside startProgram. If whatever reaps unwaited children took its
    // status, the waitpid below would not return own.
    ASSERT_EQ(posix_spawn(&own, kProbe.c_str(), nullptr, nullptr, ownArgv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(own, &status, 0), own);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);

    std::ofstream(go) << "go";
    EXPECT_TRUE(waitUntil([&] { return readFile(done) == "done"; }));
    // The test never waits on result.pid, so the entry can vanish only if the ended probe was
    // reaped on startProgram's side.
    EXPECT_TRUE(waitUntil([&] { return processGone(result.pid); })) << "the ended program was not reaped";
}

} // namespace
} // namespace qelm::shell
