#pragma once

// A program run in the background for the tests that run several converters
// at once: its output goes to files that can be read while it runs, and it
// can be killed.

#include <testsupport/programrun.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kestrintest {

class BackgroundProgram final {
public:
    // Output goes to outputStem.out and outputStem.err.
    BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& outputStem)
        : m_out(outputStem.string() + ".out"), m_err(outputStem.string() + ".err") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> words = {program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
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
    std::string out() const { return contentOf(m_out); }

    // Waits until its output holds text (true), or it ended, or the bound passed.
    bool waitForOutput(const std::string& text, std::chrono::seconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < deadline) {
            if (out().find(text) != std::string::npos)
                return true;
            if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
                m_ended = true;
                return out().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void kill() { ::kill(m_pid, SIGKILL); }

    // Waits for it to end: its exit code (128 + signal when killed) and output.
    qelm::testing::ProgramRun wait() {
        if (!m_ended && m_pid > 0)
            ::waitpid(m_pid, &m_status, 0);
        m_ended = true;
        qelm::testing::ProgramRun run;
        run.exitCode = WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
        run.out = out();
        run.err = contentOf(m_err);
        return run;
    }

private:
    static std::string contentOf(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string m_out;
    std::string m_err;
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_ended = false;
};

} // namespace kestrintest
