/*
 * Searches the catalogue's full-text index for documents and their best pages. The constructor
 * opens the file read-only and prepares each statement once into Statements. It leaves Statements
 * null when the page or title table is missing, and every search then returns nothing. search
 * translates the query, widening words through formsOf, and gathers matching price and material
 * rows through rowHits. It then walks the matching pages once in rowid order, keeping each
 * document's best page and only the best documents, and finally describes each kept hit and gives
 * it a snippet.
 */
#include <fulltext/searcher.h>

#include "indextables.h"
#include "querytranslation.h"
#include "rankfunction.h"
#include "searcherstatements.h"
#include "snippetparts.h"
#include "wordstem.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <queue>
#include <unordered_set>

namespace qelm::fulltext {

namespace {

// Words of context around the matched words in a snippet.
constexpr int kSnippetTokens = 24;

// The most other forms of a word's stem a query looks for besides the word.
constexpr int kMaxForms = 12;

// Every matching page with its rank, in rowid order: a document's pages come together.
const std::string kPagesSql = std::string("SELECT rowid, ") + kRankFunction +
                              "(busca_paginas, ?2) FROM busca_paginas WHERE busca_paginas MATCH ?1 ORDER BY rowid";

// Used only to learn which documents hold an excluded expression, so it reads no rank.
const std::string kMatchingPagesSql = "SELECT rowid FROM busca_paginas WHERE busca_paginas MATCH ?1";

// The documents whose title holds every word.
const std::string kTitlesSql = "SELECT rowid FROM busca_titulos WHERE busca_titulos MATCH ?1 ORDER BY rowid";

// Marks the matched words in column 1 with char(1) and char(2), which snippetParts splits, keeping
// kSnippetTokens words of context.
const std::string kSnippetSql = "SELECT snippet(busca_paginas, 1, char(1), char(2), '…', " +
                                std::to_string(kSnippetTokens) +
                                ") FROM busca_paginas WHERE busca_paginas MATCH ?1 AND rowid = ?2";

const std::string kDocumentSql = R"(
SELECT a.codigo, a.tipo, a.descricao, a.caminho, a.nome, d.codigo, d.descricao, s.codigo, s.descricao
FROM arquivos a
LEFT JOIN subdiretorios s ON s.ID = a.ID_SUB
LEFT JOIN diretorios d ON d.ID = s.ID_DIR
WHERE a.ID = ?1)";

// Leaves out the word itself, so formsOf returns only its other forms, at most kMaxForms of them.
const std::string kFormsSql =
    "SELECT forma FROM busca_formas WHERE radical = ?1 AND forma <> ?2 LIMIT " + std::to_string(kMaxForms);

// The matching rows between two rowids, in code order.
const std::string kRowsSql =
    "SELECT rowid FROM busca_itens WHERE busca_itens MATCH ?1 AND rowid BETWEEN ?2 AND ?3 ORDER BY rowid";
// The first and last price row of a group: the rows are in code order, so a group's rows come together.
const std::string kGroupRowsSql =
    "SELECT min(rowid), max(rowid) FROM busca_itens WHERE busca_itens MATCH ?1 AND rowid < ?2";
const std::string kRowDetailSql = "SELECT codigo, descricao, unidade, preco, tipo, snippet(busca_itens, 1, char(1), "
                                  "char(2), '…', 32) FROM busca_itens WHERE busca_itens MATCH ?1 AND rowid = ?2";
// A range of codes rather than substr(): the catalogue's index on codigo finds them.
const std::string kSubgroupSql =
    "SELECT codigo FROM subdiretorios WHERE codigo >= ?1 AND codigo < ?1 || char(1114111) ORDER BY codigo LIMIT 1";

const std::string kTitleSuggestionsSql = "SELECT a.ID, a.codigo, a.descricao FROM busca_titulos t JOIN arquivos a ON "
                                         "a.ID = t.rowid WHERE busca_titulos MATCH ?1 LIMIT ?2";
const std::string kRowSuggestionsSql =
    "SELECT codigo, descricao, tipo FROM busca_itens WHERE busca_itens MATCH ?1 LIMIT ?2";

// True only when the schema holds exactly one table of that name.
bool hasTable(sqlite::Connection& db, std::string_view name) {
    sqlite::Statement statement =
        preparedStatement(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?1");
    statement.bindText(1, name);
    checkStep(db, statement.step());
    return statement.columnInt64(0) == 1;
}

std::optional<sqlite::Statement> preparedIf(sqlite::Connection& db, bool present, const std::string& text) {
    if (!present)
        return std::nullopt;
    return preparedStatement(db, text);
}

} // namespace

// Any code but OK, ROW or DONE becomes an sqlite::Error carrying the connection's error text, so
// callers only tell ROW from DONE.
void checkStep(const sqlite::Connection& db, int code) {
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
        throw sqlite::Error(db.errorText());
}

// Prepared with SQLITE_PREPARE_PERSISTENT, because each statement is kept and rerun for the
// Searcher's whole life.
sqlite::Statement preparedStatement(sqlite::Connection& db, const std::string& text) {
    sqlite::Statement statement;
    checkStep(db, db.prepare(text, statement, SQLITE_PREPARE_PERSISTENT));
    return statement;
}

Searcher::Searcher(const std::filesystem::path& catalogueFile) {
    if (m_db.open(catalogueFile, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
        throw sqlite::Error(m_db.errorText());
    // Waits up to 5000 ms for a lock held by another connection before a step reports busy.
    m_db.setBusyTimeout(5000);
    // Without the page or title table, m_statements stays null: available() is false and search
    // returns empty results, with no error.
    if (!hasTable(m_db, kPagesTable) || !hasTable(m_db, kTitlesTable))
        return;
    // The rank function must be installed before kPagesSql is prepared, since that statement calls
    // it by name.
    if (registerRankFunction(m_db.handle()) != SQLITE_OK)
        throw sqlite::Error(m_db.file().string() + ": SQLite without full-text search (FTS5)");
    const bool rows = hasTable(m_db, kItemsTable);
    // Aggregate initialization, so the order here must follow the fields of Searcher::Statements.
    // Statements over optional tables stay empty when their table is missing, and placeOf starts
    // empty until inScope fills it.
    m_statements = std::unique_ptr<Statements>(new Statements{
        preparedStatement(m_db, kPagesSql),
        preparedStatement(m_db, kTitlesSql),
        preparedStatement(m_db, kSnippetSql),
        preparedStatement(m_db, kDocumentSql),
        preparedStatement(m_db, kMatchingPagesSql),
        preparedIf(m_db, hasTable(m_db, kFormsTable), kFormsSql),
        preparedIf(m_db, rows, kRowsSql),
        preparedIf(m_db, rows, kGroupRowsSql),
        preparedIf(m_db, rows, kRowDetailSql),
        preparedStatement(m_db, kSubgroupSql),
        preparedStatement(m_db, kTitleSuggestionsSql),
        preparedIf(m_db, rows, kRowSuggestionsSql),
        preparedStatement(m_db, kPlacesSql),
        WordTokens(m_db.handle()),
        std::nullopt,
    });
}

Searcher::~Searcher() = default;
Searcher::Searcher(Searcher&&) noexcept = default;
Searcher& Searcher::operator=(Searcher&&) noexcept = default;

bool Searcher::available() const {
    return m_statements != nullptr;
}

namespace {

// Returns the snippet of one page row for the expression, or an empty one when that row does not
// match.
std::vector<SnippetPart> snippetOf(const sqlite::Connection& db, sqlite::Statement& statement,
                                   const std::string& expression, std::int64_t rowId) {
    sqlite::StatementRun run(&statement);
    statement.bindText(1, expression);
    statement.bindInt64(2, rowId);
    int code = statement.step();
    checkStep(db, code);
    return code == SQLITE_ROW ? snippetParts(statement.columnTextView(0)) : std::vector<SnippetPart>{};
}

// Fills the hit's catalogue fields. A document missing from arquivos leaves them as they were.
void describe(const sqlite::Connection& db, sqlite::Statement& statement, Hit& hit) {
    sqlite::StatementRun run(&statement);
    statement.bindInt64(1, hit.documentId);
    int code = statement.step();
    checkStep(db, code);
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

// A matching document with its best page. Better: more of the words as typed (not only other
// forms of their stems), then a title match, then the lower rank, then the lower number (so
// that equal ranks keep one order).
struct Candidate {
    bool inTitle = false;
    double rank = 0;
    std::int64_t documentId = 0;
    int page = 1;
};

// Ordering for the priority queue: exact-phrase count first, then a title match, then rank, then
// id. For example, ranks -2000000.5 and -1000003 give 2 and 1 exact steps, so the first wins
// despite the second's larger score part.
bool better(const Candidate& a, const Candidate& b) {
    if (exactSteps(a.rank) != exactSteps(b.rank))
        return exactSteps(a.rank) > exactSteps(b.rank);
    if (a.inTitle != b.inTitle)
        return a.inTitle;
    if (a.rank != b.rank)
        return a.rank < b.rank;
    return a.documentId < b.documentId;
}

// The documents whose title matches, in rowid order, for the binary_search in bestDocuments.
std::vector<std::int64_t> titleMatches(const sqlite::Connection& db, sqlite::Statement& statement,
                                       const std::string& expression) {
    sqlite::StatementRun run(&statement);
    statement.bindText(1, expression);
    std::vector<std::int64_t> documents;
    int code;
    while ((code = statement.step()) == SQLITE_ROW)
        documents.push_back(statement.columnInt64(0));
    checkStep(db, code);
    return documents;
}

// The documents with a page that matches; none for an empty expression.
std::unordered_set<std::int64_t> documentsHolding(const sqlite::Connection& db, sqlite::Statement& statement,
                                                  const std::string& expression) {
    std::unordered_set<std::int64_t> documents;
    if (expression.empty())
        return documents;
    sqlite::StatementRun run(&statement);
    statement.bindText(1, expression);
    int code;
    while ((code = statement.step()) == SQLITE_ROW)
        documents.insert(documentOf(statement.columnInt64(0)));
    checkStep(db, code);
    return documents;
}

// The best `keep` documents, best first, and how many match: one pass over the matching
// pages, keeping each document's best page and only the best documents so far.
std::vector<Candidate> bestDocuments(const sqlite::Connection& db, sqlite::Statement& statement,
                                     const MatchQuery& query, const std::vector<std::int64_t>& inTitle,
                                     const std::function<bool(std::int64_t)>& wanted, std::size_t keep,
                                     std::int64_t& total) {
    // With better as the comparator, the queue's top is the worst kept candidate, the one a better
    // newcomer replaces once keep are held.
    std::priority_queue<Candidate, std::vector<Candidate>, decltype(&better)> kept(better);
    auto settle = [&](const Candidate& candidate) {
        if (wanted && !wanted(candidate.documentId))
            return;
        // total counts every wanted document, even when keep is 0 or the document is not kept.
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
    statement.bindText(1, query.expression);
    statement.bindText(2, query.phraseKinds);
    // The document being gathered. Rows come in rowid order and a document's pages are contiguous,
    // so it is complete once a row of another document appears.
    std::optional<Candidate> current;
    int code;
    while ((code = statement.step()) == SQLITE_ROW) {
        const std::int64_t rowId = statement.columnInt64(0);
        const double rank = statement.columnDouble(1);
        const std::int64_t documentId = documentOf(rowId);
        if (current && current->documentId == documentId) {
            // Keeps the page with the lowest rank; on equal ranks the earlier page stays.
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
    checkStep(db, code);
    // The last document has no following row to settle it, so it is settled here.
    if (current)
        settle(*current);
    std::vector<Candidate> best;
    best.reserve(kept.size());
    // Popping yields the worst first; reversing makes the list best first.
    for (; !kept.empty(); kept.pop())
        best.push_back(kept.top());
    std::reverse(best.begin(), best.end());
    return best;
}

} // namespace

std::vector<std::string> Searcher::formsOf(std::string_view word) const {
    if (!m_statements || !m_statements->forms)
        return {};
    const std::vector<std::string> tokens = m_statements->words.of(word);
    // A word the tokenizer splits ("aço-carbono") is searched as a phrase, as it stands.
    if (tokens.size() != 1)
        return {};
    // Binds the stem of the word's single token and the token itself, so the statement returns up
    // to kMaxForms other forms sharing that stem.
    sqlite::Statement& statement = *m_statements->forms;
    sqlite::StatementRun run(&statement);
    statement.bindText(1, stemOf(tokens[0]));
    statement.bindText(2, tokens[0]);
    std::vector<std::string> forms;
    int code;
    while ((code = statement.step()) == SQLITE_ROW)
        forms.push_back(statement.columnText(0));
    checkStep(m_db, code);
    return forms;
}

Results Searcher::search(std::string_view query, std::int64_t offset, int limit, LastWord lastWord) const {
    SearchOptions options;
    options.lastWord = lastWord;
    return search(query, offset, limit, options);
}

Results Searcher::search(std::string_view query, std::int64_t offset, int limit, const SearchOptions& options) const {
    Results results;
    if (!m_statements)
        return results;
    // formsOf is passed so that words may be widened with the other forms of their stem, which
    // phraseKinds marks.
    const MatchQuery match =
        toMatchQuery(query, options.lastWord, [this](std::string_view word) { return formsOf(word); });
    if (match.expression.empty())
        return results;
    Statements& statements = *m_statements;
    const std::size_t skip = static_cast<std::size_t>(std::max<std::int64_t>(offset, 0));
    const std::size_t take = static_cast<std::size_t>(std::max(limit, 0));
    // The rows with the words as typed come before those with other forms only.
    const std::string asTyped = match.phraseKinds.find(kStemPhrase) == std::string::npos
                                    ? std::string()
                                    : toMatchQuery(query, options.lastWord).withExclusions();
    // asTyped is set only when some phrase is a stem form; it holds the same query translated
    // without forms, so rowHits can put the rows with the words as typed first. Rows are paged by
    // the same offset and limit as documents and counted in rowTotal.
    results.rows = rowHits(match, asTyped, options, static_cast<std::int64_t>(skip), limit, results.rowTotal);
    // A materials search wants rows only, since no document is a material.
    if (options.kind == Kind::Materials)
        return results;
    const std::vector<std::int64_t> inTitle = titleMatches(m_db, statements.titles, match.expression);
    // Documents with any page holding an excluded expression are dropped, whichever of their pages
    // matched.
    const std::unordered_set<std::int64_t> excluded = documentsHolding(m_db, statements.matchingPages, match.excluded);
    const bool scoped = options.kind != Kind::All || !options.groupCode.empty();
    std::function<bool(std::int64_t)> wanted;
    // wanted stays empty when nothing filters, so bestDocuments skips the check. The lambda holds
    // references to excluded and options, which outlive the call that uses it.
    if (scoped || !excluded.empty())
        wanted = [&](std::int64_t documentId) {
            return !excluded.contains(documentId) && (!scoped || inScope(documentId, options));
        };
    // Keeping skip + take candidates is enough to fill the requested page. A limit of 0 keeps none
    // and only counts the total.
    const std::vector<Candidate> best =
        bestDocuments(m_db, statements.pages, match, inTitle, wanted, take == 0 ? 0 : skip + take, results.total);
    // best holds at most skip + take documents, so starting at skip leaves at most take hits; an
    // offset past them leaves none.
    for (std::size_t i = skip; i < best.size(); ++i) {
        Hit hit;
        hit.documentId = best[i].documentId;
        hit.page = best[i].page;
        describe(m_db, statements.document, hit);
        // The snippet comes from the document's best page, reached again through its page row id.
        hit.snippet = snippetOf(m_db, statements.snippet, match.expression, pageRowId(hit.documentId, hit.page));
        results.hits.push_back(std::move(hit));
    }
    return results;
}

} // namespace qelm::fulltext
