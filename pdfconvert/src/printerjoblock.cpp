/*
 * Serialises jobs of one name through a one-byte write lock in a shared lock file. lockFileFor
 * derives the file beside the printer folder, and offsetOf turns the job name into the byte. The
 * constructor blocks until that byte is free, and the destructor releases it by closing the
 * descriptor. A lock file that cannot be opened or locked leaves the object unheld rather than
 * failing.
 */
#include "printerjoblock.h"

#include <shell/folders.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace qelm::kestrin {

namespace {

// Byte offsets up to 2^40: far more than names a batch will meet at once.
constexpr std::uint64_t kOffsets = std::uint64_t(1) << 40;

std::uint64_t offsetOf(const std::string& name) {
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // The remainder keeps the low 40 bits, so the offset stays small; the locked byte may lie past
    // the end of the empty file.
    return hash % kOffsets;
}

} // namespace

std::string PrinterJobLock::lockFileFor(const std::string& printerFolder) {
    std::string folder = printerFolder;
    // Trailing separators are dropped first, so "/spool/pdf/" and "/spool/pdf" both give
    // "/spool/.pdf.jobs".
    while (!folder.empty() && folder.back() == shell::kDirSep)
        folder.pop_back();
    const std::size_t cut = folder.rfind(shell::kDirSep);
    const std::string parent = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
    const std::string name = cut == std::string::npos ? folder : folder.substr(cut + 1);
    return parent + "." + name + ".jobs";
}

PrinterJobLock::PrinterJobLock(const std::string& printerFolder, const std::string& jobName) {
    // Each lock opens its own descriptor, so two locks in one process are two open files and their
    // OFD locks conflict.
    m_fd = ::open(lockFileFor(printerFolder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return;
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(offsetOf(jobName));
    range.l_len = 1;
    int result;
    // F_OFD_SETLKW blocks until the byte is free; a signal that interrupts the wait only restarts
    // it.
    while ((result = ::fcntl(m_fd, F_OFD_SETLKW, &range)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

PrinterJobLock::~PrinterJobLock() {
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor of the open file drops its locks
}

} // namespace qelm::kestrin
