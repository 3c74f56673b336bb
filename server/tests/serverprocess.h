#pragma once

// qelmserve started for a test: its listening line read from standard
// output, its standard error kept in a file, stopped with a signal.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qelm::server::test {

class ServerProcess final {
public:
    // Starts `program args...`, waits for the listening line (at most timeout).
    ServerProcess(const std::string& program, const std::vector<std::string>& args, const std::string& stderrFile,
                  std::chrono::seconds timeout = std::chrono::seconds(60))
        : m_stderrFile(stderrFile) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        std::vector<std::string> words = {program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = out[0];
        if (m_pid > 0)
            readLine(timeout);
    }
    ~ServerProcess() {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The line printed once ready, without its newline; empty when none came.
    const std::string& line() const { return m_line; }
    // The port of "qelmserve: listening on http://ADDR:PORT/"; 0 when the line did not come.
    std::uint16_t port() const {
        std::size_t colon = m_line.rfind(':');
        if (m_line.empty() || colon == std::string::npos || m_line.back() != '/')
            return 0;
        return static_cast<std::uint16_t>(std::stoi(m_line.substr(colon + 1, m_line.size() - colon - 2)));
    }
    pid_t pid() const { return m_pid; }

    // Sends the signal and waits for the end: the exit code, or -1 when it did not end in time.
    int stop(int signal = SIGTERM, std::chrono::seconds timeout = std::chrono::seconds(30)) {
        if (m_pid <= 0)
            return -1;
        ::kill(m_pid, signal);
        return waitForExit(timeout);
    }
    int waitForExit(std::chrono::seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_ended = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    std::string errors() const {
        std::ifstream in(m_stderrFile);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    void readLine(std::chrono::seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::string text;
        while (text.find('\n') == std::string::npos) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return;
            pollfd poller{m_out, POLLIN, 0};
            if (::poll(&poller, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[256];
            ssize_t n = ::read(m_out, buffer, sizeof buffer);
            if (n <= 0)
                return;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        m_line = text.substr(0, text.find('\n'));
    }

    std::string m_stderrFile;
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_ended = false;
    std::string m_line;
};

} // namespace qelm::server::test
