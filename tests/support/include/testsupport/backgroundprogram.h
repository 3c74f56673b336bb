#pragma once

// A program run in the background: its output goes to files that can be read
// while it runs; it can be sent signals, waited for with or without a bound,
// and is killed if still running when the object goes.

#include <testsupport/files.h>
#include <testsupport/programrun.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qelm::testing {

class BackgroundProgram final {
public:
    // Output goes to outputStem.out and outputStem.err.
    BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& outputStem)
        : BackgroundProgram(program, arguments, outputStem.string() + ".out", outputStem.string() + ".err") {}
    BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments,
                      std::filesystem::path outFile, std::filesystem::path errFile)
        : m_out(std::move(outFile)), m_err(std::move(errFile)) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> words = {program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv = pointersTo(words);
        if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BackgroundProgram() {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    std::string out() const { return readFile(m_out); }
    std::string err() const { return readFile(m_err); }

    // Waits until its output holds text (true), or it ended, or the bound passed.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < deadline) {
            if (out().find(text) != std::string::npos)
                return true;
            if (ended())
                return out().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void signal(int number) {
        if (m_pid > 0 && !m_ended)
            ::kill(m_pid, number);
    }
    void kill() { signal(SIGKILL); }

    // Waits for it to end: its exit code (128 + signal when killed) and output.
    ProgramRun wait() {
        if (!m_ended && m_pid > 0)
            ::waitpid(m_pid, &m_status, 0);
        m_ended = true;
        return result();
    }
    // As wait, but gives up after the bound: exit code -1 then, and it goes on.
    ProgramRun waitFor(std::chrono::milliseconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!m_ended) {
            ProgramRun running = result();
            running.exitCode = -1;
            return running;
        }
        return result();
    }

private:
    bool ended() {
        if (!m_ended && m_pid > 0 && ::waitpid(m_pid, &m_status, WNOHANG) == m_pid)
            m_ended = true;
        return m_ended || m_pid <= 0;
    }
    ProgramRun result() const {
        ProgramRun run;
        if (m_pid > 0)
            run.exitCode = WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
        run.out = out();
        run.err = err();
        return run;
    }

    std::filesystem::path m_out;
    std::filesystem::path m_err;
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_ended = false;
};

} // namespace qelm::testing
