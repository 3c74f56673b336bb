#pragma once

#include <unistd.h>

namespace qelm::shell {

// An open file descriptor, closed when it goes out of scope.
class FileDescriptor final {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

    // Closes it now. Closing reports the last write-back failure of a file
    // written through it, so a writer checks this once; true when none was open.
    bool close() {
        if (m_fd < 0)
            return true;
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd = -1;
};

} // namespace qelm::shell
