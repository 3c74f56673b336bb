/*
 * Redirects standard error into an unlinked temporary file from construction until finish. finish
 * then restores the saved descriptor, replays the captured bytes to the real standard error and
 * returns them. The destructor calls finish, so a capture that is never finished still ends.
 */
#include "stderrcapture.h"

#include <shell/folders.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace qelm::office::worker {

StderrCapture::StderrCapture() {
    // Flushed first, so text buffered earlier goes to the real standard error and not into the
    // capture.
    std::fflush(stderr);
    std::string name = (shell::temporaryFolder() / "qelm-worker-stderr-XXXXXX").string();
    m_file = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_file < 0)
        return; // nothing is captured: the text still reaches standard error
    ::unlink(name.c_str());
    m_saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    // On either failure both descriptors are dropped and m_file is -1, which turns finish into a
    // no-op returning empty.
    if (m_saved < 0 || ::dup2(m_file, STDERR_FILENO) < 0) {
        if (m_saved >= 0)
            ::close(m_saved);
        ::close(m_file);
        m_file = -1;
        m_saved = -1;
    }
}

StderrCapture::~StderrCapture() {
    finish();
}

std::string StderrCapture::finish() {
    // m_file is -1 after a failed setup or after a first finish, so later calls return empty.
    if (m_file < 0)
        return {};
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
    std::string text;
    char buffer[4096];
    ::lseek(m_file, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(m_file, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(m_file);
    m_file = -1;
    m_saved = -1;
    if (!text.empty())
        static_cast<void>(::write(STDERR_FILENO, text.data(), text.size()));
    return text;
}

} // namespace qelm::office::worker
