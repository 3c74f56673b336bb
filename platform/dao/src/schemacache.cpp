/*
 * Reads, once per table, what statement translation needs about columns: names, text affinity,
 * NOCASE collation and whether a column leads a NOCASE index. Results are cached under the
 * lower-cased table name, and a table that cannot be read is cached as absent too, so it is not
 * looked up again until clear.
 */
#include "schemacache.h"

#include "fieldtype.h"

#include <text/lettercase.h>

#include <sqlite/statement.h>

#include <memory>

namespace qelm::dao::detail {
namespace {

// An empty statement when the schema cannot be read: the table is then unknown.
sqlite::Statement prepare(sqlite3* db, const char* sql, std::string_view table) {
    // On failure the statement wraps whatever handle SQLite left and nothing is bound; callers
    // test it before stepping.
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return sqlite::Statement(raw);
    sqlite::Statement statement(raw);
    statement.bindText(1, table);
    return statement;
}

std::optional<TableInfo> load(sqlite3* db, std::string_view name) {
    TableInfo info;
    // table_xinfo lists hidden columns too.
    auto columns = prepare(db, "SELECT name, type FROM pragma_table_xinfo(?1)", name);
    while (columns && columns.step() == SQLITE_ROW) {
        ColumnInfo column;
        column.name = columns.columnText(0);
        column.text = hasTextAffinity(columns.columnText(1));
        const char* collation = nullptr;
        // A null-terminated copy of the table name for the C call.
        std::string table(name);
        // When the metadata call fails or gives no collation, the column stays case-sensitive.
        if (sqlite3_table_column_metadata(db, nullptr, table.c_str(), column.name.c_str(), nullptr, &collation, nullptr,
                                          nullptr, nullptr) == SQLITE_OK &&
            collation)
            column.nocase = text::equalsIgnoringAsciiCase(collation, "NOCASE");
        info.columns.push_back(std::move(column));
    }
    // A table with no columns is taken as one the file does not have.
    if (info.columns.empty())
        return std::nullopt;
    // seqno 0 picks each index's first column together with its collation in that index.
    auto indexes = prepare(db,
                           "SELECT x.name, x.coll FROM pragma_index_list(?1) AS l, pragma_index_xinfo(l.name) AS x "
                           "WHERE x.seqno = 0",
                           name);
    while (indexes && indexes.step() == SQLITE_ROW) {
        for (auto& column : info.columns)
            if (text::equalsIgnoringAsciiCase(column.name, indexes.columnText(0)) &&
                text::equalsIgnoringAsciiCase(indexes.columnText(1), "NOCASE"))
                column.leadsNocaseIndex = column.text;
    }
    return info;
}

} // namespace

const ColumnInfo* TableInfo::find(std::string_view column) const {
    for (const auto& info : columns)
        if (text::equalsIgnoringAsciiCase(info.name, column))
            return &info;
    return nullptr;
}

const TableInfo* SchemaCache::table(sqlite3* db, std::string_view name) {
    std::string key = text::asciiLowerCase(name);
    auto found = m_tables.find(key);
    if (found == m_tables.end())
        found = m_tables.emplace(key, load(db, name)).first;
    return found->second ? &*found->second : nullptr;
}

} // namespace qelm::dao::detail
