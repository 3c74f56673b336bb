#include <fulltext/searcher.h>

#include "indextables.h"
#include "querytranslation.h"
#include "snippetparts.h"

#include <algorithm>

namespace qelm::fulltext {

namespace {

// Words of context around the matched words in a snippet.
constexpr int kSnippetTokens = 24;

// The documents that match, one row each with its best page (the lowest bm25 rank), those
// whose title holds every word first; the total rides on every row.
const std::string kRankedSql = R"(
SELECT rowid >> 20 AS documento, rowid & 1048575 AS pagina, min(rank) AS pontos,
       (rowid >> 20) IN (SELECT rowid FROM busca_titulos WHERE busca_titulos MATCH ?1) AS no_titulo,
       count(*) OVER () AS total
FROM busca_paginas WHERE busca_paginas MATCH ?1
GROUP BY documento
ORDER BY no_titulo DESC, pontos, documento
LIMIT ?2 OFFSET ?3)";

const std::string kCountSql = "SELECT count(DISTINCT rowid >> 20) FROM busca_paginas WHERE busca_paginas MATCH ?1";

const std::string kSnippetSql = "SELECT snippet(busca_paginas, 1, char(1), char(2), '…', " +
                                std::to_string(kSnippetTokens) +
                                ") FROM busca_paginas WHERE busca_paginas MATCH ?1 AND rowid = ?2";

const std::string kDocumentSql = R"(
SELECT a.codigo, a.tipo, a.descricao, a.caminho, a.nome, d.codigo, d.descricao, s.codigo, s.descricao
FROM arquivos a
LEFT JOIN subdiretorios s ON s.ID = a.ID_SUB
LEFT JOIN diretorios d ON d.ID = s.ID_DIR
WHERE a.ID = ?1)";

const std::string kHasIndexSql =
    "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('busca_paginas', 'busca_titulos')";

} // namespace

struct Searcher::Statements {
    sqlite::Statement ranked;
    sqlite::Statement count;
    sqlite::Statement snippet;
    sqlite::Statement document;
};

namespace {

void check(const sqlite::Connection& db, int code) {
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
        throw sqlite::Error(db.errorText());
}

sqlite::Statement prepared(sqlite::Connection& db, const std::string& text) {
    sqlite::Statement statement;
    check(db, db.prepare(text, statement, SQLITE_PREPARE_PERSISTENT));
    return statement;
}

bool hasIndex(sqlite::Connection& db) {
    sqlite::Statement statement = prepared(db, kHasIndexSql);
    check(db, statement.step());
    return statement.columnInt64(0) == 2;
}

} // namespace

Searcher::Searcher(const std::filesystem::path& catalogueFile) {
    if (m_db.open(catalogueFile, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
        throw sqlite::Error(m_db.errorText());
    m_db.setBusyTimeout(5000);
    if (!hasIndex(m_db))
        return;
    m_statements = std::make_unique<Statements>(Statements{
        prepared(m_db, kRankedSql),
        prepared(m_db, kCountSql),
        prepared(m_db, kSnippetSql),
        prepared(m_db, kDocumentSql),
    });
}

Searcher::~Searcher() = default;
Searcher::Searcher(Searcher&&) noexcept = default;
Searcher& Searcher::operator=(Searcher&&) noexcept = default;

bool Searcher::available() const {
    return m_statements != nullptr;
}

namespace {

std::vector<SnippetPart> snippetOf(const sqlite::Connection& db, sqlite::Statement& statement,
                                   const std::string& expression, std::int64_t rowId) {
    sqlite::StatementRun run(&statement);
    statement.bindText(1, expression);
    statement.bindInt64(2, rowId);
    int code = statement.step();
    check(db, code);
    return code == SQLITE_ROW ? snippetParts(statement.columnTextView(0)) : std::vector<SnippetPart>{};
}

void describe(const sqlite::Connection& db, sqlite::Statement& statement, Hit& hit) {
    sqlite::StatementRun run(&statement);
    statement.bindInt64(1, hit.documentId);
    int code = statement.step();
    check(db, code);
    if (code != SQLITE_ROW)
        return;
    hit.documentCode = statement.columnText(0);
    hit.documentType = statement.columnText(1);
    hit.title = statement.columnText(2);
    hit.file = documentFile(statement.columnTextView(3), statement.columnTextView(4));
    hit.groupCode = statement.columnText(5);
    hit.groupName = statement.columnText(6);
    hit.subgroupCode = statement.columnText(7);
    hit.subgroupName = statement.columnText(8);
}

std::int64_t countMatches(const sqlite::Connection& db, sqlite::Statement& statement, const std::string& expression) {
    sqlite::StatementRun run(&statement);
    statement.bindText(1, expression);
    check(db, statement.step());
    return statement.columnInt64(0);
}

} // namespace

Results Searcher::search(std::string_view query, std::int64_t offset, int limit, LastWord lastWord) const {
    Results results;
    const std::string expression = toMatchExpression(query, lastWord);
    if (!m_statements || expression.empty())
        return results;
    Statements& statements = *m_statements;
    std::vector<std::int64_t> rowIds;
    {
        sqlite::StatementRun run(&statements.ranked);
        statements.ranked.bindText(1, expression);
        statements.ranked.bindInt64(2, std::max(limit, 0));
        statements.ranked.bindInt64(3, std::max<std::int64_t>(offset, 0));
        int code;
        while ((code = statements.ranked.step()) == SQLITE_ROW) {
            Hit hit;
            hit.documentId = statements.ranked.columnInt64(0);
            hit.page = static_cast<int>(statements.ranked.columnInt64(1));
            results.total = statements.ranked.columnInt64(4);
            rowIds.push_back(pageRowId(hit.documentId, hit.page));
            results.hits.push_back(std::move(hit));
        }
        check(m_db, code);
    }
    // Past the last page of results no row carries the total.
    if (results.hits.empty())
        results.total = countMatches(m_db, statements.count, expression);
    for (std::size_t i = 0; i < results.hits.size(); ++i) {
        describe(m_db, statements.document, results.hits[i]);
        results.hits[i].snippet = snippetOf(m_db, statements.snippet, expression, rowIds[i]);
    }
    return results;
}

} // namespace qelm::fulltext
