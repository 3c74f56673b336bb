/*
 * Gives the qelmcat tests a 1 MB tmpfs folder, a sorted folder listing, and read-only queries on a
 * catalogue that return rows as strings. SmallDisk mounts only when run as root; otherwise it
 * records the reason, and it unmounts only what it mounted. integrityOfTheFileAlone checks a copy
 * in a fresh folder, so no file beside the original takes part.
 */
#include "testsupport.h"

#include <qelmcat/sqlitefile.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <unistd.h>

namespace qelm::qelmcat::test {

SmallDisk::SmallDisk() {
    if (::geteuid() != 0) {
        m_reason = "mounting a 1 MB tmpfs needs root";
        return;
    }
    if (::mount("tmpfs", m_folder.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") != 0) {
        m_reason = std::string("cannot mount a 1 MB tmpfs: ") + std::strerror(errno);
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH detaches the mount even while a file in it is still open.
    if (m_mounted)
        ::umount2(m_folder.path().c_str(), MNT_DETACH);
}

std::vector<std::string> folderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string integrityOfTheFileAlone(const std::filesystem::path& file) {
    TempDir elsewhere;
    const std::filesystem::path alone = elsewhere.path() / file.filename();
    std::filesystem::copy_file(file, alone);
    std::vector<std::string> rows = queryRows(alone, "PRAGMA integrity_check");
    std::string result;
    for (const std::string& row : rows)
        result += (result.empty() ? "" : "\n") + row;
    return result;
}

std::vector<std::string> queryRows(const std::filesystem::path& catalogue, const std::string& sql) {
    SqliteFile db(catalogue, SqliteFile::Mode::ReadOnly);
    Statement query = db.prepare(sql);
    std::vector<std::string> rows;
    while (query.step()) {
        std::string row;
        for (int c = 0; c < query.columnCount(); ++c)
            row += (c ? "|" : "") + (query.isNull(c) ? std::string("<null>") : query.text(c));
        rows.push_back(row);
    }
    return rows;
}

long long queryCount(const std::filesystem::path& catalogue, const std::string& sql) {
    SqliteFile db(catalogue, SqliteFile::Mode::ReadOnly);
    Statement query = db.prepare(sql);
    // -1 when the query gives no row.
    return query.step() ? query.integer(0) : -1;
}

} // namespace qelm::qelmcat::test
