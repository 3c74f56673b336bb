#include <qelmcat/workingcopy.h>

#include <qelmcat/error.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qelm::qelmcat {

namespace {

// The files SQLite may keep beside a database while it is open or after a crash.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// fsync of the folder makes a rename in it last.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The catalogue, when the caller may write the file itself. The copy takes its place by a
// rename, which the folder's permissions allow: without this a file its mode or owner
// keeps from the caller would be replaced all the same (and change owner).
const std::filesystem::path& writableCatalogue(const std::filesystem::path& catalogue) {
    if (::faccessat(AT_FDCWD, catalogue.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        throw CatalogueError(systemError("cannot change " + catalogue.string()));
    return catalogue;
}

} // namespace

WorkingCopy::WorkingCopy(const std::filesystem::path& catalogue)
    : m_catalogue(std::make_unique<SqliteFile>(writableCatalogue(catalogue), SqliteFile::Mode::ReadWrite)) {
    m_writeLock = std::make_unique<Transaction>(*m_catalogue);
    // A link is followed: the copy goes beside the file it names, and takes that file's place.
    std::error_code error;
    m_target = std::filesystem::canonical(catalogue, error);
    if (error)
        throw CatalogueError("cannot find " + catalogue.string() + ": " + error.message());
    std::string name = (m_target.parent_path() / ("." + m_target.filename().string() + ".change-XXXXXX")).string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        throw CatalogueError(systemError("cannot make a working copy beside " + m_target.string()));
    ::close(fd);
    m_copyPath = name;
    try {
        copyCatalogue();
    } catch (...) {
        removeCopy();
        throw;
    }
}

WorkingCopy::~WorkingCopy() {
    if (!m_replaced)
        removeCopy();
}

void WorkingCopy::copyCatalogue() {
    m_copy = std::make_unique<SqliteFile>(m_copyPath, SqliteFile::Mode::ReadWrite);
    // The engine copies page by page, the catalogue as its last complete
    // change left it. It reads through a second connection: the first one's
    // write lock, which keeps other writers out, is one it will not read under.
    SqliteFile reader(m_target, SqliteFile::Mode::ReadOnly);
    sqlite3_backup* backup = sqlite3_backup_init(m_copy->handle(), "main", reader.handle(), "main");
    if (!backup)
        throw CatalogueError("cannot copy " + m_target.string() + ": " + m_copy->lastError());
    const int status = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (status != SQLITE_DONE)
        throw CatalogueError("cannot copy " + m_target.string() + " beside itself: " + sqlite3_errstr(status));
}

void WorkingCopy::replaceCatalogue() {
    // Closed first: every change is then committed and written to the copy.
    m_copy.reset();
    struct stat catalogue {};
    if (::stat(m_target.c_str(), &catalogue) != 0)
        throw CatalogueError(systemError("cannot read the mode of " + m_target.string()));
    const int fd = ::open(m_copyPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw CatalogueError(systemError("cannot open the working copy " + m_copyPath.string()));
    // The owner can only be kept by a caller allowed to give files away; otherwise it is the caller.
    static_cast<void>(::fchown(fd, catalogue.st_uid, catalogue.st_gid));
    const bool written = ::fchmod(fd, catalogue.st_mode & 07777) == 0 && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        errno = writeError;
        throw CatalogueError(systemError("cannot write the working copy of " + m_target.string()));
    }
    if (::rename(m_copyPath.c_str(), m_target.c_str()) != 0)
        throw CatalogueError(systemError("cannot put the working copy in place of " + m_target.string()));
    m_replaced = true;
    syncFolder(m_target.parent_path());
}

void WorkingCopy::removeCopy() {
    m_copy.reset();
    if (m_copyPath.empty())
        return;
    ::unlink(m_copyPath.c_str());
    for (const char* companion : kCompanions)
        ::unlink((m_copyPath.string() + companion).c_str());
}

} // namespace qelm::qelmcat
