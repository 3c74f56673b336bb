#include "schemacache.h"

#include "fieldtype.h"

#include <text/lettercase.h>

#include <sqlite3.h>

#include <memory>

namespace qelm::dao::detail {
namespace {

struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

Statement prepare(sqlite3* db, const char* sql, std::string_view table) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return nullptr;
    Statement statement(raw);
    sqlite3_bind_text(raw, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    return statement;
}

std::string columnText(sqlite3_stmt* statement, int column) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? text : "";
}

std::optional<TableInfo> load(sqlite3* db, std::string_view name) {
    TableInfo info;
    auto columns = prepare(db, "SELECT name, type FROM pragma_table_xinfo(?1)", name);
    while (columns && sqlite3_step(columns.get()) == SQLITE_ROW) {
        ColumnInfo column;
        column.name = columnText(columns.get(), 0);
        column.text = hasTextAffinity(columnText(columns.get(), 1));
        const char* collation = nullptr;
        std::string table(name);
        if (sqlite3_table_column_metadata(db, nullptr, table.c_str(), column.name.c_str(), nullptr, &collation, nullptr,
                                          nullptr, nullptr) == SQLITE_OK &&
            collation)
            column.nocase = text::equalsIgnoringAsciiCase(collation, "NOCASE");
        info.columns.push_back(std::move(column));
    }
    if (info.columns.empty())
        return std::nullopt;
    auto indexes = prepare(db,
                           "SELECT x.name, x.coll FROM pragma_index_list(?1) AS l, pragma_index_xinfo(l.name) AS x "
                           "WHERE x.seqno = 0",
                           name);
    while (indexes && sqlite3_step(indexes.get()) == SQLITE_ROW) {
        for (auto& column : info.columns)
            if (text::equalsIgnoringAsciiCase(column.name, columnText(indexes.get(), 0)) &&
                text::equalsIgnoringAsciiCase(columnText(indexes.get(), 1), "NOCASE"))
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
