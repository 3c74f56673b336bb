/*
 * Runs a setup program in a forked child with a fixed environment: standard error goes to a file
 * beside the root, standard input and output to /dev/null, and file size is optionally capped.
 * This process first becomes a child subreaper, so programs the child leaves running are
 * reparented here. It takes the child's exit code, then reaps every remaining child before reading
 * the error file. That final loop reaps any child of this process, including ones not started
 * here.
 */
#include "setuprun.h"

#include "cdfolder.h"

#include <testsupport/environment.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace setuptest {

namespace {

std::vector<std::string> environment(const std::filesystem::path& root, const std::string& answer) {
    // Standard error then holds the message boxes alone: no notes of Qt's
    // about a missing runtime folder or what the offscreen platform cannot do.
    const std::filesystem::path runtime = root.parent_path() / "runtime";
    std::filesystem::create_directories(runtime);
    // owner_all leaves mode 0700, which the XDG base directory rules require of a runtime folder.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    return qelm::testing::environmentWith({{"QELM_ROOT", root.string()},
                                           {"QELM_ANSWER", answer},
                                           {"QELM_UNATTENDED", "1"},
                                           {"QELM_HIDDEN", std::nullopt},
                                           {"XDG_RUNTIME_DIR", runtime.string()},
                                           {"QT_LOGGING_RULES", "default.warning=false"}});
}

int exitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // Death by signal maps to 128 plus its number, so SIGKILL (9) gives 137; any other status
    // gives -1.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

} // namespace

SetupRun runUnattended(const std::filesystem::path& program, const std::filesystem::path& root,
                       const std::string& answer, std::optional<rlim_t> fileSizeLimit) {
    // Programs setup starts and leaves running become children of this process.
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        throw std::runtime_error("cannot adopt orphaned processes");
    const std::filesystem::path errorFile = root.parent_path() / "setup-stderr.txt";
    std::vector<std::string> envp = environment(root, answer);
    std::vector<char*> envPointers = qelm::testing::pointersTo(envp);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    // O_CLOEXEC keeps this descriptor from reaching the executed program; the dup2 copy on
    // standard error does not carry the flag.
    const int errorFd = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (errorFd < 0)
        throw std::runtime_error("cannot create " + errorFile.string());

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(errorFd, STDERR_FILENO);
        const int nullFd = ::open("/dev/null", O_RDWR);
        ::dup2(nullFd, STDIN_FILENO);
        ::dup2(nullFd, STDOUT_FILENO);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // program.
        if (fileSizeLimit) {
            // Soft and hard limits are equal, so the program cannot raise its own.
            const struct rlimit limit = {*fileSizeLimit, *fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN);
        }
        ::execve(path.c_str(), argv, envPointers.data());
        ::_exit(127);
    }
    ::close(errorFd);
    // errorFd is closed before this check, so a failed fork does not leak it.
    if (pid < 0)
        throw std::runtime_error("cannot fork");

    SetupRun run;
    int status = 0;
    // Retries only on EINTR; any other failure leaves status at 0, read as exit code 0.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = exitCodeOf(status);
    // Then everything it started: the viewer, the installer.
    while (::waitpid(-1, &status, 0) > 0 || errno == EINTR) {
    }
    // Read once the reaping loop ends, when no descendant is left to write to the error file.
    run.errors = readFile(errorFile);
    return run;
}

} // namespace setuptest
