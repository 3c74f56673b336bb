#pragma once

#include <sqlite/connection.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qelm::qelmcat {

class Statement;

// One open SQLite connection. Failures throw CatalogueError naming the file.
class SqliteFile final {
public:
    enum class Mode { ReadOnly, ReadWrite, Create };

    SqliteFile(const std::filesystem::path& path, Mode mode);
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Runs statements that take no parameters and return no rows.
    void execute(std::string_view sql);
    Statement prepare(std::string_view sql);
    [[nodiscard]] std::string lastError() const;
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    [[nodiscard]] sqlite3* handle() const { return m_db.handle(); }
    [[nodiscard]] sqlite::Connection& connection() { return m_db; }

private:
    std::filesystem::path m_path;
    sqlite::Connection m_db;
};

// A prepared statement. Parameters are numbered from 1, columns from 0.
class Statement final {
public:
    Statement(SqliteFile& file, std::string_view sql);
    Statement(Statement&& other) noexcept = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    // A value SQLite refuses throws: ValueError when it is too long, CatalogueError otherwise.
    Statement& bindNull(int index);
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const std::optional<double>& value);

    // True while a row is available; false when done. Throws on failure.
    bool step();
    // Steps once and resets, for statements that return no rows.
    void run();
    void reset();

    [[nodiscard]] int columnCount() const;
    [[nodiscard]] std::string columnName(int column) const;
    [[nodiscard]] int columnType(int column) const;
    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] std::int64_t integer(int column) const;
    [[nodiscard]] double real(int column) const;
    [[nodiscard]] std::string text(int column) const;

private:
    void checkBind(int code, std::size_t bytes);

    SqliteFile* m_file = nullptr;
    sqlite::Statement m_stmt;
};

// Commits on commit(); rolls back if destroyed before.
class Transaction final {
public:
    explicit Transaction(SqliteFile& file);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    SqliteFile& m_file;
    bool m_open = true;
};

} // namespace qelm::qelmcat
