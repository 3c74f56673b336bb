#include <fulltext/searcher.h>

#include "indextables.h"
#include "querytranslation.h"
#include "rankfunction.h"
#include "searcherstatements.h"
#include "snippetparts.h"

#include <text/lettercase.h>
#include <text/money.h>

#include <algorithm>

namespace qelm::fulltext {

namespace {

// A matching row, better first: more of the words as typed, then the lower rank, then the
// lower number.
struct RowCandidate {
    double rank = 0;
    std::int64_t rowId = 0;
};

bool betterRow(const RowCandidate& a, const RowCandidate& b) {
    if (exactSteps(a.rank) != exactSteps(b.rank))
        return exactSteps(a.rank) > exactSteps(b.rank);
    if (a.rank != b.rank)
        return a.rank < b.rank;
    return a.rowId < b.rowId;
}

// Whether the scope takes a row of this kind and code: services belong to the group of their
// code's first two characters; materials to no group.
bool rowInScope(std::string_view kind, std::string_view code, const SearchOptions& options) {
    const bool service = kind == kServiceRow;
    switch (options.kind) {
    case Kind::All:
        break;
    case Kind::Prices:
        if (!service)
            return false;
        break;
    case Kind::Materials:
        if (service)
            return false;
        break;
    default:
        return false;
    }
    if (options.groupCode.empty())
        return true;
    return service && code.size() >= options.groupCode.size() &&
           text::equalsIgnoringAsciiCase(code.substr(0, options.groupCode.size()), options.groupCode);
}

} // namespace

std::string priceColumnText(const sqlite::Statement& statement, int column) {
    switch (statement.columnType(column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return text::moneyText(statement.columnDouble(column));
    default:
        return statement.columnText(column);
    }
}

std::string servicePageLink(std::string_view rowCode, std::string_view subgroupCode) {
    if (!subgroupCode.empty())
        return "*" + std::string(subgroupCode);
    return "*" + std::string(rowCode.substr(0, 4)) + "00";
}

std::string materialPageLink(std::string_view code) {
    // The level of a code is the length of what is left once its trailing zeros are gone:
    // a level-1 group (3) is listed by the general index, a level-2 group (5) by its level-1
    // page, a level-3 group (7) by its level-2 page, an item by its level-3 page.
    const std::size_t last = code.find_last_not_of('0');
    const std::size_t kept = last == std::string_view::npos ? 0 : last + 1;
    auto page = [&](std::size_t prefix, int level) {
        std::string pageCode(code.substr(0, std::min(prefix, code.size())));
        pageCode.resize(10, '0');
        return "?" + pageCode + "?n=" + std::to_string(level);
    };
    if (kept <= 3)
        return "?M000000000?n=0";
    if (kept <= 5)
        return page(3, 1);
    if (kept <= 7)
        return page(5, 2);
    return page(7, 3);
}

std::vector<RowHit> Searcher::rowHits(const MatchQuery& query, const SearchOptions& options, std::int64_t offset,
                                      int limit, std::int64_t& total) const {
    Statements& statements = *m_statements;
    const bool documentsOnly =
        options.kind == Kind::Specifications || options.kind == Kind::Drawings || options.kind == Kind::Manuals;
    if (!statements.rows || documentsOnly)
        return {};
    std::vector<RowCandidate> candidates;
    {
        sqlite::Statement& rows = *statements.rows;
        sqlite::StatementRun run(&rows);
        rows.bindText(1, query.withExclusions());
        rows.bindText(2, query.phraseKinds);
        int code;
        while ((code = rows.step()) == SQLITE_ROW)
            if (rowInScope(rows.columnTextView(1), rows.columnTextView(2), options))
                candidates.push_back({rows.columnDouble(3), rows.columnInt64(0)});
        checkStep(m_db, code);
    }
    total = static_cast<std::int64_t>(candidates.size());
    const std::size_t skip = std::min(static_cast<std::size_t>(std::max<std::int64_t>(offset, 0)), candidates.size());
    const std::size_t end = std::min(candidates.size(), skip + static_cast<std::size_t>(std::max(limit, 0)));
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(end), candidates.end(),
                      betterRow);
    std::vector<RowHit> hits;
    for (std::size_t i = skip; i < end; ++i) {
        sqlite::Statement& detail = *statements.rowDetail;
        sqlite::StatementRun run(&detail);
        detail.bindText(1, query.withExclusions());
        detail.bindInt64(2, candidates[i].rowId);
        const int code = detail.step();
        checkStep(m_db, code);
        if (code != SQLITE_ROW)
            continue;
        RowHit hit;
        hit.kind = detail.columnTextView(4) == kServiceRow ? RowHit::Kind::Service : RowHit::Kind::Material;
        hit.code = detail.columnText(0);
        hit.description = detail.columnText(1);
        hit.unit = detail.columnText(2);
        hit.price = priceColumnText(detail, 3);
        hit.snippet = snippetParts(detail.columnTextView(5));
        hit.pageLink = hit.kind == RowHit::Kind::Service ? servicePageLink(hit.code, subgroupOf(hit.code))
                                                         : materialPageLink(hit.code);
        hits.push_back(std::move(hit));
    }
    return hits;
}

std::string Searcher::subgroupOf(std::string_view serviceCode) const {
    sqlite::Statement& statement = m_statements->subgroup;
    sqlite::StatementRun run(&statement);
    statement.bindText(1, serviceCode.substr(0, std::min<std::size_t>(4, serviceCode.size())));
    const int code = statement.step();
    checkStep(m_db, code);
    return code == SQLITE_ROW ? statement.columnText(0) : std::string();
}

} // namespace qelm::fulltext
