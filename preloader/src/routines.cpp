/*
 * Thin string and path helpers for the preloader: the system folder with one trailing separator,
 * text cut at its first NUL or trimmed of blanks, and pass-throughs to the shared routines for
 * timed waits, file checks and registry text.
 */
#include <preloader/routines.h>

#include <routines/fileexist.h>
#include <routines/registryread.h>
#include <routines/timedwait.h>
#include <shell/folders.h>

namespace qelm::preloader {

std::string GetWindowsSysDir() {
    std::string folder = StripTerminator(shell::systemFolder().string());
    // An empty folder stays empty instead of becoming a bare separator through AddDirSep.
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
    // On an all-blank or empty path find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // everything is erased; the caller's text changes only when a separator is added.
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    if (trimmed.empty() || trimmed.back() != shell::kDirSep)
        strPathName = trimmed + shell::kDirSep;
    return strPathName;
}

double Inkey(double nWhile, bool lDoEvents) {
    return routines::timedWait(nWhile, lDoEvents);
}

bool FileExist(const std::string& cFile) {
    return routines::fileOpensForReading(cFile);
}

std::string ReadRegistry(registry::HKEY Group, const std::string& Section, const std::string& key) {
    return routines::readRegistryText(Group, Section, key);
}

std::string Trim(const std::string& text) {
    const std::string::size_type first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace qelm::preloader
