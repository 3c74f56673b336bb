#include "utilities.h"

#include <registry/registry.h>
#include <shell/folders.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qelm::kestrin {

namespace fs = std::filesystem;

namespace {

constexpr char kDirSep = shell::kDirSep;
constexpr std::uint32_t kRegistryBuffer = 2048;

// "*" any run of characters, "?" one character; nothing else is special.
bool matches(const char* pattern, const char* name) {
    for (; *pattern; ++pattern, ++name) {
        if (*pattern == '*') {
            for (const char* rest = name;; ++rest) {
                if (matches(pattern + 1, rest))
                    return true;
                if (!*rest)
                    return false;
            }
        }
        if (!*name || (*pattern != '?' && *pattern != *name))
            return false;
    }
    return !*name;
}

bool hasWildcard(const std::string& text) {
    return text.find_first_of("*?") != std::string::npos;
}

bool removeFile(const fs::path& file) {
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(file, error)) && fs::remove(file, error);
}

std::int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs the caller's events until the deadline, sleeping while there are none.
void pumpEventsUntil(std::int64_t deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const std::int64_t left = deadline - nowNanoseconds();
    if (left <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds((left + 999'999) / 1'000'000), Qt::PreciseTimer, &loop,
                       [&loop] { loop.quit(); });
    loop.exec();
}

// The data of a value as ReadRegistry gives it: a REG_DWORD in decimal with at
// least three digits, then every type cut to its size less one character.
std::string decode(std::uint32_t type, const std::string& buffer, std::uint32_t size) {
    std::string text = buffer;
    if (type == registry::REG_DWORD) {
        const auto byte = [&](int i) { return std::uint32_t(static_cast<unsigned char>(buffer[i])); };
        const std::uint32_t number = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%03u", number);
        text = digits;
    }
    return size == 0 ? std::string() : text.substr(0, std::min<std::size_t>(size - 1, text.size()));
}

} // namespace

bool FileExist(const std::string& cFile) {
    if (cFile.empty() || cFile.find('\0') != std::string::npos)
        return false;
    // Non-blocking, so that a pipe without a writer answers at once.
    const int file = ::open(cFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat info {};
    const bool isFile = ::fstat(file, &info) == 0 && !S_ISDIR(info.st_mode);
    ::close(file);
    return isFile;
}

bool EraseFile(const std::string& cNameFileKill) {
    if (cNameFileKill.empty() || cNameFileKill.find('\0') != std::string::npos)
        return false;
    const std::string folder = StripFileName(cNameFileKill);
    const std::string pattern = StripPathFile(cNameFileKill);
    if (!hasWildcard(pattern))
        return removeFile(cNameFileKill);
    bool erased = false;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.empty() ? "." : folder, error)) {
        const std::string name = entry.path().filename().string();
        if (matches(pattern.c_str(), name.c_str()))
            erased = removeFile(entry.path()) || erased;
    }
    return erased;
}

std::string StripFileName(const std::string& rsFileName) {
    const std::size_t stop = rsFileName.rfind(kDirSep);
    return stop == std::string::npos ? std::string() : rsFileName.substr(0, stop + 1);
}

std::string StripPathFile(const std::string& rsFileName) {
    const std::size_t stop = rsFileName.rfind(kDirSep);
    return stop == std::string::npos ? rsFileName : rsFileName.substr(stop + 1);
}

double Inkey(double nWhile, bool lDoEvents) {
    const std::int64_t start = nowNanoseconds();
    const double bounded = std::isnan(nWhile) ? -1.0 : std::clamp(nWhile, -1e9, 1e9);
    const std::int64_t deadline = nowNanoseconds() + static_cast<std::int64_t>(std::ceil(bounded * 1e9));
    const bool pump = lDoEvents && QCoreApplication::instance();
    // The current reading starts at 0, so the body runs at least once.
    for (std::int64_t current = 0; deadline > current;) {
        current = nowNanoseconds();
        if (pump)
            pumpEventsUntil(deadline);
        else if (deadline > current)
            std::this_thread::sleep_for(std::chrono::nanoseconds(deadline - current));
    }
    return double(nowNanoseconds() - start) / 1e9;
}

std::string ReadRegistry(std::int32_t Group, const std::string& Section, const std::string& key) {
    registry::HKEY handle = 0; // stays invalid when the open fails, and the query then fails
    registry::RegOpenKeyA(Group, Section.c_str(), &handle);
    std::string data(kRegistryBuffer, ' ');
    registry::DWORD type = 0;
    registry::DWORD size = kRegistryBuffer;
    const registry::LONG status = registry::RegQueryValueExA(handle, key.c_str(), nullptr, &type,
                                                             reinterpret_cast<registry::BYTE*>(data.data()), &size);
    std::string result = status == registry::ERROR_SUCCESS ? decode(type, data, size) : std::string();
    registry::RegCloseKey(handle);
    return result;
}

} // namespace qelm::kestrin
