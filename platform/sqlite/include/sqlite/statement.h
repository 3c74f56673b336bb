#pragma once

// The result codes and flags of this interface are SQLite's own.
#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qelm::sqlite {

// A prepared statement, finalized when it goes. Parameters are numbered from
// 1, columns from 0; the binding calls give SQLite's result code.
class Statement final {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* prepared) : m_statement(prepared) {}
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return m_statement != nullptr; }
    sqlite3_stmt* handle() const { return m_statement; }
    void finalize();

    // SQLITE_ROW, SQLITE_DONE or an error.
    int step();
    // Ready to run again from the start, with no values bound.
    void reset();
    // Back before its first row, the values bound kept: the same query anew.
    void rewind();

    int bindNull(int index);
    int bindInt64(int index, std::int64_t value);
    int bindDouble(int index, double value);
    // Empty text stays text: it is never bound as Null.
    int bindText(int index, std::string_view text);
    // An empty blob stays a zero-length blob, not Null.
    int bindBlob(int index, std::span<const unsigned char> data);
    int parameterCount() const;

    int columnCount() const;
    std::string columnName(int column) const;
    // The declared type of a table column; empty for an expression.
    std::string declaredType(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int columnType(int column) const;
    bool isNull(int column) const;
    std::int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    // The whole text, embedded zero bytes included; empty for Null. The view
    // lasts until the next step, reset or read of the column in another form.
    std::string_view columnTextView(int column) const;
    std::string columnText(int column) const { return std::string(columnTextView(column)); }
    std::span<const unsigned char> columnBlob(int column) const;

    // Whether running it leaves the database as it was.
    bool isReadOnly() const;

private:
    sqlite3_stmt* m_statement = nullptr;
};

// A statement kept for reuse, borrowed for one run: reset, its values
// cleared, when the borrower is done with it.
class StatementRun final {
public:
    explicit StatementRun(Statement* statement) : m_statement(statement) {}
    ~StatementRun() {
        if (m_statement)
            m_statement->reset();
    }
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

    explicit operator bool() const { return m_statement && *m_statement; }
    Statement* operator->() const { return m_statement; }
    Statement& operator*() const { return *m_statement; }

private:
    Statement* m_statement;
};

} // namespace qelm::sqlite
