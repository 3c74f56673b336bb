/*
 * Deletes files named by a path whose last segment may hold the wildcards "*" and "?", reporting
 * failure as an automation error number (52, 53, 75 or 76) rather than errno. eraseFiles splits
 * off the folder and either deletes a plain name directly, or lists the folder, keeps the names
 * matchesWildcards accepts, and deletes them in name order, stopping at the first failure.
 */
#include "filepattern.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace qelm::halvik {

namespace {

constexpr int kBadFileName = 52;
constexpr int kFileNotFound = 53;
constexpr int kAccessError = 75;
constexpr int kPathNotFound = 76;

// On a mismatch after a "*", the star is retried to absorb one more name character. For "a*c"
// against "abc", the first try pairs "c" with "b" and fails, the backtrack lets "*" take "b", and
// "c" then matches.
bool matchFrom(std::string_view pattern, std::string_view name) {
    // Iterative match with one backtrack point for the last "*".
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "a*" matches "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool hasWildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int numberOfErrno(int error) {
    switch (error) {
    case ENOENT:
        return kFileNotFound;
    case ENOTDIR:
        return kPathNotFound;
    case ENAMETOOLONG:
        return kBadFileName;
    default:
        return kAccessError;
    }
}

// Deletes one file found in its folder; a folder or a read-only file is refused.
int eraseOne(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return numberOfErrno(errno);
    // A folder named directly counts as not found rather than being removed.
    if (S_ISDIR(info.st_mode))
        return kFileNotFound;
    // Without the owner's write bit a file counts as read-only; symbolic links skip this check and
    // are removed themselves.
    if (!S_ISLNK(info.st_mode) && !(info.st_mode & S_IWUSR))
        return kAccessError;
    return ::unlink(path.c_str()) == 0 ? 0 : numberOfErrno(errno);
}

// The files of the folder whose names match, in name order.
int matchingFiles(const std::string& folder, std::string_view pattern, std::vector<std::string>& found) {
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing)
        return errno == ENOENT || errno == ENOTDIR ? kPathNotFound : numberOfErrno(errno);
    // Names starting with a dot are listed only when the pattern also starts with one.
    const bool showHidden = !pattern.empty() && pattern.front() == '.';
    while (dirent* entry = ::readdir(listing.get())) {
        std::string_view name = entry->d_name;
        if (name == "." || name == ".." || (name.front() == '.' && !showHidden))
            continue;
        // Folders never match, whatever their name.
        if (matchesWildcards(pattern, name) && !isFolder(folder + "/" + std::string(name)))
            found.emplace_back(name);
    }
    std::sort(found.begin(), found.end());
    return 0;
}

} // namespace

bool matchesWildcards(std::string_view pattern, std::string_view name) {
    if (matchFrom(pattern, name))
        return true;
    // A pattern ending in ".*" also matches names with no extension: "file.*" matches "file".
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return matchFrom(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

int eraseFiles(const std::string& name) {
    // An embedded NUL cannot reach the system calls, so it is error 52.
    if (name.find('\0') != std::string::npos)
        return kBadFileName;
    const std::size_t slash = name.rfind('/');
    // "/x" keeps "/" as its folder, and a name without a slash uses the current folder.
    const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash == 0 ? 1 : slash);
    const std::string segment = slash == std::string::npos ? name : name.substr(slash + 1);
    if (!isFolder(folder))
        return kPathNotFound;
    if (!hasWildcards(segment))
        return segment.empty() ? kFileNotFound : eraseOne(name);
    std::vector<std::string> found;
    if (int failure = matchingFiles(folder, segment, found))
        return failure;
    if (found.empty())
        return kFileNotFound;
    // Files deleted before a failing one stay deleted; the failure's number is returned at once.
    for (const std::string& file : found)
        if (int failure = eraseOne(folder + "/" + file))
            return failure;
    return 0;
}

} // namespace qelm::halvik
