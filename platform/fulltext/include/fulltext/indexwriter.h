#pragma once

#include <sqlite/connection.h>
#include <sqlite/error.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::fulltext {

// Writes a new index into a catalogue file beside the one it holds, and puts it in that
// one's place in a single transaction on commit(). Until then readers see the earlier
// index (or none); a writer that goes without commit() drops what it wrote, and one
// that died on the way leaves tables the next writer drops. The catalogue's own tables
// are only read. Failures of the file throw qelm::sqlite::Error. While it writes, a
// hidden file beside the catalogue keeps some room on the disk for dropping the new
// tables should the disk fill up.
class IndexWriter final {
public:
    explicit IndexWriter(const std::filesystem::path& catalogueFile);
    ~IndexWriter();
    IndexWriter(const IndexWriter&) = delete;
    IndexWriter& operator=(const IndexWriter&) = delete;

    // One document: its title and the text of each page (one page at least; an empty
    // one when the document has no text). Text is UTF-8; control characters are
    // written as blanks. Pages past the index's limit (about a million) are left out.
    // False, and nothing of it written, when a page's text is longer than the file takes
    // (SQLite's length limit); a document number out of the index's range throws.
    [[nodiscard]] bool addDocument(std::int64_t documentId, std::string_view title,
                                   const std::vector<std::string>& pages);

    // Adds the rows of the price and materials tables and the words' stems, merges the new
    // index into one piece and puts it in place of the earlier one.
    void commit();

    std::int64_t documents() const { return m_documents; }
    std::int64_t pages() const { return m_pages; }

private:
    void execute(std::string_view sql);
    void commitBatch();
    // Runs the insert with its values bound; false when a value is too long for the file.
    bool insert(sqlite::Statement& statement);
    void check(int code);
    void removeDocument(std::int64_t documentId);
    void addTableRows();
    void addForms();

    std::filesystem::path m_reserve;
    sqlite::Connection m_db;
    sqlite::Statement m_insertPage;
    sqlite::Statement m_insertTitle;
    bool m_inTransaction = false;
    bool m_committed = false;
    std::int64_t m_documents = 0;
    std::int64_t m_pages = 0;
    std::int64_t m_rowsInBatch = 0;
};

} // namespace qelm::fulltext
