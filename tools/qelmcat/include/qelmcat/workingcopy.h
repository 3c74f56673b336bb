#pragma once

#include <qelmcat/sqlitefile.h>

#include <filesystem>
#include <memory>

namespace qelm::qelmcat {

// A change to a catalogue made on a copy in the catalogue's folder, which
// takes the catalogue's place only once the change is complete. The catalogue
// file itself is never written: whatever fails on the way (a full disk, a bad
// row, a crash) leaves it as it was, readable on its own without a journal.
class WorkingCopy final {
public:
    // Opens the catalogue (rolling back what an earlier crash left in a
    // journal beside it), takes its write lock so that no other writer changes
    // it meanwhile, and copies it. Throws CatalogueError.
    explicit WorkingCopy(const std::filesystem::path& catalogue);
    // Removes the copy unless it took the catalogue's place.
    ~WorkingCopy();
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    // The copy, to change.
    SqliteFile& file() { return *m_copy; }

    // Writes the copy out with the catalogue's mode and owner and renames it
    // over the catalogue. Throws CatalogueError; the catalogue is then unchanged.
    void replaceCatalogue();

private:
    void copyCatalogue();
    void removeCopy();

    std::unique_ptr<SqliteFile> m_catalogue;
    std::unique_ptr<Transaction> m_writeLock;
    std::filesystem::path m_target;
    std::filesystem::path m_copyPath;
    std::unique_ptr<SqliteFile> m_copy;
    bool m_replaced = false;
};

} // namespace qelm::qelmcat
