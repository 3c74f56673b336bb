/*
 * Spawns a program with its standard output and standard error each on a pipe of their own and
 * standard input read from /dev/null. posix_spawnp looks a bare name up on PATH. The program's
 * environment is this process's environment with ProgramOptions' changes applied through
 * environmentWith, and it runs in the optional working folder. Both pipes are drained until each
 * is closed, and only then is the child reaped.
 */
#pragma once

// Runs a program with an argument vector (no shell) in this process's
// environment, or that environment with some changes, and collects its exit
// code, standard output and standard error.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <testsupport/environment.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qelm::testing {

// exitCode stays -1 when no pipe could be made or the program could not be started; a child killed
// by a signal gives 128 plus the signal number.
struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

struct ProgramOptions {
    EnvironmentChanges environment; // for the program alone
    std::filesystem::path folder;   // its working folder; empty: this process's
};

inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const ProgramOptions& options = {}) {
    ProgramRun run;
    int outPipe[2], errPipe[2];
    // O_CLOEXEC keeps these pipe ends out of the child; the dup2 actions give it copies without
    // the flag, so there it keeps only its standard output and error.
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        return run;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!options.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = pointersTo(words);
    std::vector<std::string> environment = environmentWith(options.environment);
    std::vector<char*> envp = pointersTo(environment);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // The parent's write ends are closed right after the spawn, so a read returns 0 once the child
    // and whatever it started have closed theirs; otherwise the loop below would never end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (spawned == 0) {
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        std::string* sinks[2] = {&run.out, &run.err};
        // One poll loop over both pipes keeps a child that fills one pipe from stalling while the
        // other is read. A read of 0 or an error retires that pipe: poll ignores a negative fd.
        for (int open = 2; open > 0 && ::poll(fds, 2, -1) > 0;) {
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char buffer[4096];
                const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    sinks[i]->append(buffer, static_cast<size_t>(got));
                } else {
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Exit 3 gives 3; a SIGTERM gives 128 + 15 = 143.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        // posix_spawnp reports the failure instead of running anything, so no child is waited for.
        run.err = "cannot start " + program;
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    return run;
}

} // namespace qelm::testing
