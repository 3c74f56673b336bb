#pragma once

// Collects what is written to standard error (file descriptor 2) while it lives:
// message boxes in unattended mode go there.

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace qelm::testing {

class StderrCapture final {
public:
    StderrCapture() {
        std::fflush(stderr);
        char name[] = "/tmp/qelm-stderr-XXXXXX";
        m_file = ::mkstemp(name);
        ::unlink(name);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file, STDERR_FILENO);
    }
    ~StderrCapture() {
        restore();
        ::close(m_file);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Stops capturing and gives what was written.
    std::string text() {
        restore();
        std::string content;
        char buffer[4096];
        ::lseek(m_file, 0, SEEK_SET);
        for (ssize_t got; (got = ::read(m_file, buffer, sizeof buffer)) > 0;)
            content.append(buffer, static_cast<size_t>(got));
        return content;
    }

private:
    void restore() {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    int m_file = -1;
    int m_saved = -1;
};

} // namespace qelm::testing
