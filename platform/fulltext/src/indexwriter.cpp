#include <fulltext/indexwriter.h>

#include "indexabletext.h"
#include "indextables.h"
#include "wordstem.h"

#include <algorithm>
#include <map>

#include <fcntl.h>
#include <unistd.h>

namespace qelm::fulltext {

namespace {

constexpr std::string_view kNewPages = "busca_paginas_nova";
constexpr std::string_view kNewTitles = "busca_titulos_nova";
constexpr std::string_view kNewItems = "busca_itens_nova";
constexpr std::string_view kNewForms = "busca_formas_nova";
constexpr TableNames kNewTables{kNewPages, kNewTitles, kNewItems, kNewForms};
// Rows written between two commits of the new tables, so that the writer never holds
// the file's lock for long and readers go on reading the earlier index meanwhile.
constexpr std::int64_t kRowsPerBatch = 20000;

std::string dropTablesSql(const TableNames& names) {
    std::string sql;
    for (std::string_view name : {names.pages, names.titles, names.items, names.forms})
        sql += "DROP TABLE IF EXISTS " + std::string(name) + ";";
    return sql;
}

std::string dropNewTablesSql() {
    return dropTablesSql(kNewTables);
}

// A word the stems apply to: letters only (codes and numbers have no inflections).
bool isInflectable(std::string_view word) {
    return word.size() > 2 && std::none_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Room kept on the catalogue's disk while the index is written, given back before the
// new tables are dropped after a failure: dropping them needs a journal, and a disk that
// filled up on the way would otherwise keep them there.
constexpr off_t kReserveBytes = off_t{8} << 20;

std::filesystem::path reservePath(const std::filesystem::path& catalogueFile) {
    return catalogueFile.parent_path() / ("." + catalogueFile.filename().string() + ".index-reserve");
}

} // namespace

IndexWriter::IndexWriter(const std::filesystem::path& catalogueFile) : m_reserve(reservePath(catalogueFile)) {
    if (m_db.open(catalogueFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
        throw sqlite::Error(m_db.errorText());
    m_db.setBusyTimeout(10000);
    execute("PRAGMA cache_size = -65536");
    // Left behind by a writer that died on the way.
    execute(dropNewTablesSql());
    execute("BEGIN IMMEDIATE");
    m_inTransaction = true;
    execute(createTablesSql(kNewTables));
    if (m_db.prepare("INSERT INTO " + std::string(kNewPages) + " (rowid, titulo, texto) VALUES (?, ?, ?)", m_insertPage,
                     SQLITE_PREPARE_PERSISTENT) != SQLITE_OK ||
        m_db.prepare("INSERT INTO " + std::string(kNewTitles) + " (rowid, titulo) VALUES (?, ?)", m_insertTitle,
                     SQLITE_PREPARE_PERSISTENT) != SQLITE_OK)
        throw sqlite::Error(m_db.errorText());
    // Best effort: a disk without that much room may still hold a small index.
    const int reserve = ::open(m_reserve.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (reserve >= 0) {
        static_cast<void>(::posix_fallocate(reserve, 0, kReserveBytes));
        ::close(reserve);
    }
}

IndexWriter::~IndexWriter() {
    ::unlink(m_reserve.c_str());
    if (m_committed)
        return;
    m_insertPage.finalize();
    m_insertTitle.finalize();
    if (m_inTransaction)
        m_db.execute("ROLLBACK");
    // Best effort: what is left is dropped by the next writer.
    m_db.execute(dropNewTablesSql());
}

void IndexWriter::execute(std::string_view sql) {
    if (m_db.execute(sql) != SQLITE_OK)
        throw sqlite::Error(m_db.errorText());
}

void IndexWriter::check(int code) {
    if (code != SQLITE_OK)
        throw sqlite::Error(m_db.file().string() + ": " + sqlite3_errstr(code));
}

bool IndexWriter::insert(sqlite::Statement& statement) {
    const int code = statement.step();
    statement.reset();
    if (code == SQLITE_DONE)
        return true;
    if (code == SQLITE_TOOBIG)
        return false;
    throw sqlite::Error(m_db.errorText());
}

// The pages of a document written before one of its pages turned out too long.
void IndexWriter::removeDocument(std::int64_t documentId) {
    execute("DELETE FROM " + std::string(kNewPages) + " WHERE rowid BETWEEN " +
            std::to_string(pageRowId(documentId, 0)) + " AND " + std::to_string(pageRowId(documentId, kMaxPages)));
}

bool IndexWriter::addDocument(std::int64_t documentId, std::string_view title, const std::vector<std::string>& pages) {
    if (documentId < -kMaxDocumentId || documentId > kMaxDocumentId)
        throw sqlite::Error(m_db.file().string() + ": document number " + std::to_string(documentId) +
                            " is out of the index's range");
    const std::string indexedTitle = indexableText(title);
    // Every value bound is checked: one over SQLite's length limit would otherwise be stored as Null.
    auto bound = [&](int code) {
        if (code == SQLITE_TOOBIG)
            return false;
        check(code);
        return true;
    };
    const std::size_t pageCount = std::max<std::size_t>(1, std::min<std::size_t>(pages.size(), kMaxPages));
    for (std::size_t page = 0; page < pageCount; ++page) {
        check(m_insertPage.bindInt64(1, pageRowId(documentId, static_cast<int>(page + 1))));
        const bool fits =
            bound(m_insertPage.bindText(2, indexedTitle)) &&
            bound(m_insertPage.bindText(3, page < pages.size() ? indexableText(pages[page]) : std::string())) &&
            insert(m_insertPage);
        if (!fits) {
            m_insertPage.reset();
            if (page > 0)
                removeDocument(documentId);
            return false;
        }
    }
    check(m_insertTitle.bindInt64(1, documentId));
    if (!bound(m_insertTitle.bindText(2, indexedTitle)) || !insert(m_insertTitle)) {
        m_insertTitle.reset();
        removeDocument(documentId);
        return false;
    }
    ++m_documents;
    m_pages += static_cast<std::int64_t>(pageCount);
    m_rowsInBatch += static_cast<std::int64_t>(pageCount) + 1;
    if (m_rowsInBatch >= kRowsPerBatch)
        commitBatch();
    return true;
}

void IndexWriter::commitBatch() {
    execute("COMMIT");
    m_inTransaction = false;
    execute("BEGIN IMMEDIATE");
    m_inTransaction = true;
    m_rowsInBatch = 0;
}

// The rows of the price and materials tables, as they stand.
// A catalogue without one of the tables (made only for its documents) has none of its rows.
void IndexWriter::addTableRows() {
    const std::string items(kNewItems);
    auto add = [&](const std::string& table, const std::string& description, std::string_view kind,
                   std::int64_t firstRow) {
        sqlite::Statement exists;
        if (m_db.prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?", exists) != SQLITE_OK)
            throw sqlite::Error(m_db.errorText());
        check(exists.bindText(1, table));
        if (exists.step() != SQLITE_ROW)
            return;
        execute("INSERT INTO " + items + " (rowid, codigo, descricao, unidade, preco, tipo) SELECT " +
                std::to_string(firstRow - 1) + " + row_number() OVER (ORDER BY codigo), codigo, " + description +
                ", unidade, preco, '" + std::string(kind) + "' FROM " + table + " ORDER BY codigo");
    };
    add("tabela_precos", "servicos", kServiceRow, 1);
    add("tabela_materiais", "material", kMaterialRow, kFirstMaterialRow);
}

// The words of the new index with their stems.
void IndexWriter::addForms() {
    std::map<std::string, std::vector<std::string>> byStem;
    for (std::string_view table : {kNewPages, kNewItems}) {
        execute("DROP TABLE IF EXISTS temp.busca_vocabulario; CREATE VIRTUAL TABLE temp.busca_vocabulario USING "
                "fts5vocab(main, " +
                std::string(table) + ", row)");
        sqlite::Statement terms;
        if (m_db.prepare("SELECT term FROM temp.busca_vocabulario", terms) != SQLITE_OK)
            throw sqlite::Error(m_db.errorText());
        int code;
        while ((code = terms.step()) == SQLITE_ROW) {
            const std::string_view word = terms.columnTextView(0);
            if (isInflectable(word))
                byStem[stemOf(word)].emplace_back(word);
        }
        if (code != SQLITE_DONE)
            throw sqlite::Error(m_db.errorText());
        terms.finalize();
        execute("DROP TABLE temp.busca_vocabulario");
    }
    sqlite::Statement insert;
    if (m_db.prepare("INSERT OR IGNORE INTO " + std::string(kNewForms) + " (radical, forma) VALUES (?, ?)", insert) !=
        SQLITE_OK)
        throw sqlite::Error(m_db.errorText());
    // A word alone with its stem is kept too: a query may hold another form of it.
    for (const auto& [stem, words] : byStem) {
        for (const std::string& word : words) {
            check(insert.bindText(1, stem));
            check(insert.bindText(2, word));
            if (insert.step() != SQLITE_DONE)
                throw sqlite::Error(m_db.errorText());
            insert.reset();
        }
    }
}

void IndexWriter::commit() {
    const std::string pages(kPagesTable), titles(kTitlesTable);
    const std::string newPages(kNewPages), newTitles(kNewTitles);
    addTableRows();
    // One b-tree per table instead of many segments: fewer lookups for every query.
    execute("INSERT INTO " + newPages + " (" + newPages + ") VALUES ('optimize')");
    execute("INSERT INTO " + newTitles + " (" + newTitles + ") VALUES ('optimize')");
    execute("INSERT INTO " + std::string(kNewItems) + " (" + std::string(kNewItems) + ") VALUES ('optimize')");
    addForms();
    execute("COMMIT");
    m_inTransaction = false;
    m_insertPage.finalize();
    m_insertTitle.finalize();
    execute("BEGIN IMMEDIATE");
    m_inTransaction = true;
    execute(dropTablesSql({kPagesTable, kTitlesTable, kItemsTable, kFormsTable}));
    execute("ALTER TABLE " + newPages + " RENAME TO " + pages + "; ALTER TABLE " + newTitles + " RENAME TO " + titles +
            "; ALTER TABLE " + std::string(kNewItems) + " RENAME TO " + std::string(kItemsTable) + "; ALTER TABLE " +
            std::string(kNewForms) + " RENAME TO " + std::string(kFormsTable) + ";");
    execute("COMMIT");
    m_inTransaction = false;
    m_committed = true;
    ::unlink(m_reserve.c_str());
    // The earlier index and the pieces the new one was merged from leave free pages as large
    // as the index; the CD carries the file without them. The new index is in place already:
    // should this fail (no room for the copy it makes, a reader holding the file), the file
    // only stays larger.
    m_db.execute("VACUUM");
}

} // namespace qelm::fulltext
