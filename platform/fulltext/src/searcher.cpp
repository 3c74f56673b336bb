#include <fulltext/searcher.h>

#include "indextables.h"
#include "querytranslation.h"
#include "rankfunction.h"
#include "snippetparts.h"

#include <algorithm>
#include <optional>
#include <queue>

namespace qelm::fulltext {

namespace {

// Words of context around the matched words in a snippet.
constexpr int kSnippetTokens = 24;

// Every matching page with its rank, in rowid order: a document's pages come together.
const std::string kPagesSql = std::string("SELECT rowid, ") + kRankFunction +
                              "(busca_paginas) FROM busca_paginas WHERE busca_paginas MATCH ?1 ORDER BY rowid";

// The documents whose title holds every word.
const std::string kTitlesSql = "SELECT rowid FROM busca_titulos WHERE busca_titulos MATCH ?1 ORDER BY rowid";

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
    sqlite::Statement pages;
    sqlite::Statement titles;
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
    if (registerRankFunction(m_db.handle()) != SQLITE_OK)
        throw sqlite::Error(m_db.file().string() + ": SQLite without full-text search (FTS5)");
    m_statements = std::make_unique<Statements>(Statements{
        prepared(m_db, kPagesSql),
        prepared(m_db, kTitlesSql),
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

// A matching document with its best page. Better: a title match, then the lower rank,
// then the lower number (so that equal ranks keep one order).
struct Candidate {
    bool inTitle = false;
    double rank = 0;
    std::int64_t documentId = 0;
    int page = 1;
};

bool better(const Candidate& a, const Candidate& b) {
    if (a.inTitle != b.inTitle)
        return a.inTitle;
    if (a.rank != b.rank)
        return a.rank < b.rank;
    return a.documentId < b.documentId;
}

std::vector<std::int64_t> titleMatches(const sqlite::Connection& db, sqlite::Statement& statement,
                                       const std::string& expression) {
    sqlite::StatementRun run(&statement);
    statement.bindText(1, expression);
    std::vector<std::int64_t> documents;
    int code;
    while ((code = statement.step()) == SQLITE_ROW)
        documents.push_back(statement.columnInt64(0));
    check(db, code);
    return documents;
}

// The best `keep` documents, best first, and how many match: one pass over the matching
// pages, keeping each document's best page and only the best documents so far.
std::vector<Candidate> bestDocuments(const sqlite::Connection& db, sqlite::Statement& statement,
                                     const std::string& expression, const std::vector<std::int64_t>& inTitle,
                                     std::size_t keep, std::int64_t& total) {
    std::priority_queue<Candidate, std::vector<Candidate>, decltype(&better)> kept(better);
    auto settle = [&](const Candidate& candidate) {
        ++total;
        if (keep == 0)
            return;
        if (kept.size() < keep) {
            kept.push(candidate);
        } else if (better(candidate, kept.top())) {
            kept.pop();
            kept.push(candidate);
        }
    };
    sqlite::StatementRun run(&statement);
    statement.bindText(1, expression);
    std::optional<Candidate> current;
    int code;
    while ((code = statement.step()) == SQLITE_ROW) {
        const std::int64_t rowId = statement.columnInt64(0);
        const double rank = statement.columnDouble(1);
        const std::int64_t documentId = documentOf(rowId);
        if (current && current->documentId == documentId) {
            if (rank < current->rank) {
                current->rank = rank;
                current->page = pageOf(rowId);
            }
            continue;
        }
        if (current)
            settle(*current);
        current =
            Candidate{std::binary_search(inTitle.begin(), inTitle.end(), documentId), rank, documentId, pageOf(rowId)};
    }
    check(db, code);
    if (current)
        settle(*current);
    std::vector<Candidate> best;
    best.reserve(kept.size());
    for (; !kept.empty(); kept.pop())
        best.push_back(kept.top());
    std::reverse(best.begin(), best.end());
    return best;
}

} // namespace

Results Searcher::search(std::string_view query, std::int64_t offset, int limit, LastWord lastWord) const {
    Results results;
    const std::string expression = toMatchExpression(query, lastWord);
    if (!m_statements || expression.empty())
        return results;
    Statements& statements = *m_statements;
    const std::size_t skip = static_cast<std::size_t>(std::max<std::int64_t>(offset, 0));
    const std::size_t take = static_cast<std::size_t>(std::max(limit, 0));
    const std::vector<std::int64_t> inTitle = titleMatches(m_db, statements.titles, expression);
    const std::vector<Candidate> best =
        bestDocuments(m_db, statements.pages, expression, inTitle, take == 0 ? 0 : skip + take, results.total);
    for (std::size_t i = skip; i < best.size(); ++i) {
        Hit hit;
        hit.documentId = best[i].documentId;
        hit.page = best[i].page;
        describe(m_db, statements.document, hit);
        hit.snippet = snippetOf(m_db, statements.snippet, expression, pageRowId(hit.documentId, hit.page));
        results.hits.push_back(std::move(hit));
    }
    return results;
}

} // namespace qelm::fulltext
