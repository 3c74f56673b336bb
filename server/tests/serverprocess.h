#pragma once

// qelmserve started for a test: its listening line read from standard
// output, its standard error kept in a file, stopped with a signal.

#include <testsupport/backgroundprogram.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

namespace qelm::server::test {

class ServerProcess final {
public:
    // Starts `program args...`, waits for the listening line (at most timeout).
    ServerProcess(const std::string& program, const std::vector<std::string>& args, const std::string& stderrFile,
                  std::chrono::seconds timeout = std::chrono::seconds(60))
        : m_program(program, args, stderrFile + ".out", stderrFile) {
        if (m_program.started() && m_program.waitForOutput("\n", timeout)) {
            const std::string out = m_program.out();
            m_line = out.substr(0, out.find('\n'));
        }
    }

    // The line printed once ready, without its newline; empty when none came.
    const std::string& line() const { return m_line; }
    // The port of "qelmserve: listening on http://ADDR:PORT/"; 0 when the line did not come.
    std::uint16_t port() const {
        std::size_t colon = m_line.rfind(':');
        if (m_line.empty() || colon == std::string::npos || m_line.back() != '/')
            return 0;
        return static_cast<std::uint16_t>(std::stoi(m_line.substr(colon + 1, m_line.size() - colon - 2)));
    }
    pid_t pid() const { return m_program.pid(); }

    // Sends the signal and waits for the end: the exit code, or -1 when it did not end in time.
    int stop(int signal = SIGTERM, std::chrono::seconds timeout = std::chrono::seconds(30)) {
        if (!m_program.started())
            return -1;
        m_program.signal(signal);
        return waitForExit(timeout);
    }
    int waitForExit(std::chrono::seconds timeout) { return m_program.waitFor(timeout).exitCode; }
    std::string errors() const { return m_program.err(); }

private:
    qelm::testing::BackgroundProgram m_program;
    std::string m_line;
};

} // namespace qelm::server::test
