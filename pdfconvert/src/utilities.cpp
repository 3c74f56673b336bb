/*
 * Implements the window's helper routines, most of them thin forwards to the platform routines.
 * Its own logic is EraseFile: it splits the name into folder and last segment. When that segment
 * holds wildcards, it deletes each matching regular file in the folder, found through a small
 * recursive pattern matcher.
 */
#include "utilities.h"

#include <routines/fileexist.h>
#include <routines/registryread.h>
#include <routines/timedwait.h>
#include <shell/folders.h>

#include <filesystem>

namespace qelm::kestrin {

namespace fs = std::filesystem;

namespace {

constexpr char kDirSep = shell::kDirSep;

// "*" any run of characters, "?" one character; nothing else is special.
bool matches(const char* pattern, const char* name) {
    for (; *pattern; ++pattern, ++name) {
        if (*pattern == '*') {
            // A star first tries to match nothing, then swallows one more character of the name
            // per round, up to the empty remainder; "*.pdf" against "a.pdf" fails at "a.pdf" and
            // succeeds at ".pdf".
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
    // The pattern is used up, so the name must be too: "a?" does not match "abc".
    return !*name;
}

bool hasWildcard(const std::string& text) {
    return text.find_first_of("*?") != std::string::npos;
}

bool removeFile(const fs::path& file) {
    std::error_code error;
    // symlink_status does not follow links, so a link or a folder is never removed; the error_code
    // overloads turn failures into false instead of exceptions.
    return fs::is_regular_file(fs::symlink_status(file, error)) && fs::remove(file, error);
}

} // namespace

bool FileExist(const std::string& cFile) {
    return routines::fileOpensForReading(cFile);
}

bool EraseFile(const std::string& cNameFileKill) {
    // An empty name, or one with an embedded NUL, is refused before touching the file system.
    if (cNameFileKill.empty() || cNameFileKill.find('\0') != std::string::npos)
        return false;
    const std::string folder = StripFileName(cNameFileKill);
    const std::string pattern = StripPathFile(cNameFileKill);
    if (!hasWildcard(pattern))
        return removeFile(cNameFileKill);
    bool erased = false;
    std::error_code error;
    // A folder that cannot be listed gives no entries and so false; wildcards in the folder part
    // are taken literally.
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
    return routines::timedWait(nWhile, lDoEvents);
}

std::string ReadRegistry(std::int32_t Group, const std::string& Section, const std::string& key) {
    return routines::readRegistryText(Group, Section, key);
}

} // namespace qelm::kestrin
