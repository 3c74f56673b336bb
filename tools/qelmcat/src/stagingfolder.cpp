/*
 * Stages new content in a hidden, uniquely named folder under a parent and moves it into a target
 * folder. swapInto first forces the staged file to disk. It then exchanges the staged and target
 * folders in one renameat2 call, which leaves the old folder inside the staging folder, and
 * finally renames the file over the target's. If that last rename fails, the folder exchange is
 * undone. The destructor deletes the staging folder and whatever remains in it, including the
 * replaced folder.
 */
#include "stagingfolder.h"

#include <qelmcat/error.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qelm::qelmcat {

namespace {

std::string systemError(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

void syncFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        // errno is saved before close, which may change it.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw CatalogueError(systemError("não foi possível escrever " + file.string(), error));
    }
    ::close(fd);
}

// Puts staged in place of target in one step; an earlier target ends up under
// the staged name. Returns whether there was one.
bool exchange(const std::filesystem::path& staged, const std::filesystem::path& target) {
    // RENAME_EXCHANGE needs both names to exist; with no target yet it fails with ENOENT, and a
    // plain rename moves the folder instead.
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno == ENOENT && ::rename(staged.c_str(), target.c_str()) == 0)
        return false;
    throw CatalogueError(systemError("não foi possível pôr " + target.string() + " no lugar", errno));
}

} // namespace

StagingFolder::StagingFolder(const std::filesystem::path& parent) {
    std::string pattern = (parent / ".sample-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw CatalogueError(systemError("não foi possível criar uma pasta em " + parent.string(), errno));
    m_path = pattern;
}

StagingFolder::~StagingFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void StagingFolder::swapInto(const std::filesystem::path& target, const std::string& file, const std::string& folder) {
    std::error_code error;
    // Made even when nothing was staged into it, so the exchange always has a folder to move.
    std::filesystem::create_directories(m_path / folder, error);
    if (error)
        throw CatalogueError("não foi possível criar a pasta " + (m_path / folder).string() + ": " + error.message());
    syncFile(m_path / file);
    const bool hadFolder = exchange(m_path / folder, target / folder);
    if (::rename((m_path / file).c_str(), (target / file).c_str()) != 0) {
        const int renameError = errno;
        // The earlier folder goes back, to stay with the earlier file.
        if (hadFolder)
            exchange(m_path / folder, target / folder);
        else
            ::rename((target / folder).c_str(), (m_path / folder).c_str());
        throw CatalogueError(
            systemError("não foi possível pôr " + (target / file).string() + " no lugar", renameError));
    }
}

} // namespace qelm::qelmcat
