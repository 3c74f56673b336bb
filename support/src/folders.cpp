// The Windows and system folders: $QELM_ROOT and $QELM_ROOT/system here,
// read the way the system calls hand them out.

#include "clsdboleclass.h"

#include <com/errorinfo.h>
#include <shell/folders.h>

#include <cstring>
#include <filesystem>

namespace qelm::halvik {

namespace {

constexpr unsigned kBufferSize = 255;

// As GetSystemDirectoryA/GetWindowsDirectoryA: copies the folder and a NUL
// into the buffer and returns its length, or 0 when the folder cannot be
// had. A folder that does not fit is not provided for: it counts as failed.
unsigned folderInto(const std::filesystem::path& folder, char* buffer, unsigned size) {
    const std::string text = folder.string();
    if (text.empty() || text.size() + 1 > size)
        return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<unsigned>(text.size());
}

unsigned getSystemDirectoryA(char* buffer, unsigned size) {
    return folderInto(shell::systemFolder(), buffer, size);
}

unsigned getWindowsDirectoryA(char* buffer, unsigned size) {
    return folderInto(shell::windowsFolder(), buffer, size);
}

// The folder with exactly one trailing separator, or the empty text.
std::string folderText(_clsdbole& self, unsigned (*systemCall)(char*, unsigned)) {
    std::string buffer(kBufferSize, ' ');
    if (systemCall(buffer.data(), kBufferSize) == 0)
        return {};
    std::string folder;
    std::string result;
    succeed(self.StripTerminator(buffer, &folder));
    succeed(self.AddDirSep(&folder, &result));
    return result;
}

} // namespace

HRESULT Clsdbole::GetWindowsSysDir(std::string* result) {
    return com::guard([&] { *result = folderText(self(), getSystemDirectoryA); });
}

HRESULT Clsdbole::GetWindowsDir(std::string* result) {
    return com::guard([&] { *result = folderText(self(), getWindowsDirectoryA); });
}

} // namespace qelm::halvik
