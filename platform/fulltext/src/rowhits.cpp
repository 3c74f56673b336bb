/*
 * Finds the price and materials rows a query matches, for Searcher::rowHits, and builds the links
 * to the pages that list them. Rows are addressed by rowid: price rows lie below kFirstMaterialRow
 * and material rows from it on, in code order, so a kind or a group becomes a rowid range. The
 * matching rowids are gathered first, with the rows holding the words as typed ahead of the rest.
 * Only the requested page of them is then read in detail.
 */
#include <fulltext/searcher.h>

#include "indextables.h"
#include "querytranslation.h"
#include "searcherstatements.h"
#include "snippetparts.h"

#include <text/lettercase.h>
#include <text/money.h>

#include <algorithm>
#include <limits>

namespace qelm::fulltext {

namespace {

// The rowids a scope takes, first and last; none (first > last) for a kind without rows.
struct RowRange {
    std::int64_t first = 1;
    std::int64_t last = std::numeric_limits<std::int64_t>::max();
};

// Builds an FTS5 prefix query on the codigo column, doubling any quote inside the code: group 01
// gives codigo : "01" *.
std::string codePrefixExpression(std::string_view groupCode) {
    std::string quoted = "codigo : \"";
    for (char c : groupCode) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\" *";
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

// Without a known subgroup, the link falls back to the row code's first four characters plus "00":
// row 010105 links to *010100.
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
    // Worked through: M010203001 keeps 10 characters, so its page is M010203 padded to
    // ?M010203000?n=3. M010200000 keeps 5, giving ?M010000000?n=1.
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

std::vector<RowHit> Searcher::rowHits(const MatchQuery& query, const std::string& asTyped, const SearchOptions& options,
                                      std::int64_t offset, int limit, std::int64_t& total) const {
    Statements& statements = *m_statements;
    // Specification, drawing and manual searches want documents only, and an index without rows
    // has none to give.
    const bool documentsOnly =
        options.kind == Kind::Specifications || options.kind == Kind::Drawings || options.kind == Kind::Manuals;
    if (!statements.rows || documentsOnly)
        return {};
    RowRange range;
    // Price-only and group searches stop before the material rows; a group's range is narrowed
    // further below.
    if (options.kind == Kind::Prices || !options.groupCode.empty())
        range.last = kFirstMaterialRow - 1;
    if (options.kind == Kind::Materials) {
        if (!options.groupCode.empty())
            return {}; // materials belong to no group
        range.first = kFirstMaterialRow;
    }
    // The group's first and last matching rowid below kFirstMaterialRow become the range, relying
    // on a group's rows lying together. No match (min is null) means no rows.
    if (!options.groupCode.empty()) {
        sqlite::Statement& group = *statements.groupRows;
        sqlite::StatementRun run(&group);
        group.bindText(1, codePrefixExpression(options.groupCode));
        group.bindInt64(2, kFirstMaterialRow);
        checkStep(m_db, group.step());
        if (group.isNull(0))
            return {};
        range = {group.columnInt64(0), group.columnInt64(1)};
    }
    // Ranked by the words as typed first, then by code: a row's description is too short for bm25
    // to tell much, and reading each row's rank costs more than finding it.
    auto matching = [&](const std::string& expression) {
        // Runs the rows statement over the range. Its ORDER BY rowid keeps the result sorted,
        // which the binary_search below needs.
        std::vector<std::int64_t> rowIds;
        sqlite::Statement& rows = *statements.rows;
        sqlite::StatementRun run(&rows);
        rows.bindText(1, expression);
        rows.bindInt64(2, range.first);
        rows.bindInt64(3, range.last);
        int code;
        while ((code = rows.step()) == SQLITE_ROW)
            rowIds.push_back(rows.columnInt64(0));
        checkStep(m_db, code);
        return rowIds;
    };
    std::vector<std::int64_t> ordered = matching(asTyped.empty() ? query.withExclusions() : asTyped);
    // Rows matching the words as typed come first. Rows matched only through other forms follow,
    // each once, checked by binary search against that sorted exact prefix.
    if (!asTyped.empty()) {
        const std::size_t exact = ordered.size();
        for (std::int64_t rowId : matching(query.withExclusions()))
            if (!std::binary_search(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(exact), rowId))
                ordered.push_back(rowId);
    }
    total = static_cast<std::int64_t>(ordered.size());
    // Paging clamps a negative offset or limit to zero and an offset past the end to the end.
    // total still counts every matching row.
    const std::size_t skip = std::min(static_cast<std::size_t>(std::max<std::int64_t>(offset, 0)), ordered.size());
    const std::size_t end = std::min(ordered.size(), skip + static_cast<std::size_t>(std::max(limit, 0)));
    std::vector<RowHit> hits;
    for (std::size_t i = skip; i < end; ++i) {
        sqlite::Statement& detail = *statements.rowDetail;
        sqlite::StatementRun run(&detail);
        detail.bindText(1, query.withExclusions());
        detail.bindInt64(2, ordered[i]);
        const int code = detail.step();
        checkStep(m_db, code);
        // A row the detail statement does not return is skipped, so the page may hold fewer hits
        // than limit.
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
    // Finds the first subgroup code that starts with the service code's first four characters; it
    // is empty when none does.
    statement.bindText(1, serviceCode.substr(0, std::min<std::size_t>(4, serviceCode.size())));
    const int code = statement.step();
    checkStep(m_db, code);
    return code == SQLITE_ROW ? statement.columnText(0) : std::string();
}

} // namespace qelm::fulltext
