#pragma once

#include <sqlite/connection.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::dao::detail {

// The columns of a prepared statement: names and the field types their
// declared types give (0 for an expression: the value decides).
struct ColumnSet {
    std::vector<std::string> names;
    std::vector<int> types;
    std::vector<long> sizes;
    // The column of that name without regard to (ASCII) case, or -1.
    int find(std::string_view name) const;
};

// The prepared statements of one SQL text: a recordset takes one while it is
// open and gives it back on Close, so two open recordsets of the same text
// each have their own.
class StatementPool final : public std::enable_shared_from_this<StatementPool> {
public:
    explicit StatementPool(std::string sql) : m_sql(std::move(sql)) {}

    const std::string& sql() const { return m_sql; }
    // A statement ready to bind; `subject` names the statement in errors.
    sqlite::Statement take(sqlite::Connection& db, std::string_view subject);
    // Reset and kept for the next caller.
    void giveBack(sqlite::Statement statement);
    // Known once a statement was prepared.
    const ColumnSet& columns() const { return m_columns; }

private:
    std::string m_sql;
    std::vector<sqlite::Statement> m_idle;
    ColumnSet m_columns;
    bool m_described = false;
};

} // namespace qelm::dao::detail
