#include <preloader/routines.h>

#include <shell/folders.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qelm::preloader {

namespace {

constexpr registry::DWORD kBufferSize = 2048;

// The data buffer as text: a number as at least three decimal digits, then
// the first (size - 1) characters, which drops a text's NUL (and, for a number,
// its last digits: the support library reads numbers the same way).
std::string decodeBuffer(registry::DWORD type, const std::vector<registry::BYTE>& buffer, registry::DWORD size) {
    std::string text(buffer.begin(), buffer.end());
    if (type == registry::REG_DWORD) {
        const unsigned long number = buffer[0] + buffer[1] * 256UL + buffer[2] * 65536UL + buffer[3] * 16777216UL;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%03lu", number);
        text = digits;
    }
    if (size < 1)
        return {};
    return text.substr(0, size - 1);
}

} // namespace

std::string GetWindowsSysDir() {
    std::string folder = StripTerminator(shell::systemFolder().string());
    if (folder.empty())
        return {};
    return AddDirSep(folder);
}

std::string StripTerminator(const std::string& strString) {
    const std::string::size_type position = strString.find('\0');
    return position == std::string::npos ? strString : strString.substr(0, position);
}

std::string AddDirSep(std::string& strPathName) {
    std::string trimmed = strPathName;
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    if (trimmed.empty() || trimmed.back() != shell::kDirSep)
        strPathName = trimmed + shell::kDirSep;
    return strPathName;
}

double Inkey(double nWhile, bool lDoEvents) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point until =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(nWhile));
    do {
        if (lDoEvents && QCoreApplication::instance())
            QCoreApplication::processEvents();
        // A short pause keeps the wait from spinning a core; events are still
        // handled many times a second.
        if (Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (Clock::now() < until);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool FileExist(const std::string& cFile) {
    if (cFile.empty())
        return false;
    const int fd = ::open(cFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    const bool file = ::fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode);
    ::close(fd);
    return file;
}

std::string ReadRegistry(registry::HKEY Group, const std::string& Section, const std::string& key) {
    registry::HKEY handle = 0;
    std::vector<registry::BYTE> buffer(kBufferSize, ' ');
    registry::DWORD type = 0;
    registry::DWORD size = kBufferSize;
    std::string result;
    if (registry::RegOpenKeyA(Group, Section.c_str(), &handle) == registry::ERROR_SUCCESS &&
        registry::RegQueryValueExA(handle, key.c_str(), nullptr, &type, buffer.data(), &size) ==
            registry::ERROR_SUCCESS)
        result = decodeBuffer(type, buffer, size);
    if (handle != 0)
        registry::RegCloseKey(handle);
    return result;
}

std::string Trim(const std::string& text) {
    const std::string::size_type first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace qelm::preloader
