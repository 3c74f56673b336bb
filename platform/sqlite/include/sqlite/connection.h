#pragma once

#include <sqlite/statement.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qelm::sqlite {

// One connection to an SQLite file, closed when it goes. Nothing here throws:
// each call gives SQLite's result code, and the caller turns a failure into
// its own error, with errorText() naming the file.
class Connection final {
public:
    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens file with SQLite's open flags (SQLITE_OPEN_...), closing any file
    // open before. On failure the connection stays closed and keeps SQLite's
    // reason for errorMessage().
    int open(const std::filesystem::path& file, int flags);
    // Statements still alive keep the handle until they are finalized.
    void close();

    bool isOpen() const { return m_db != nullptr; }
    explicit operator bool() const { return isOpen(); }
    sqlite3* handle() const { return m_db; }
    const std::filesystem::path& file() const { return m_file; }

    // SQLite's text for the last failure on this connection.
    std::string errorMessage() const;
    // The same, after the file's name: "<file>: <message>".
    std::string errorText() const;
    // The extended result code of the last call on this connection.
    int errorCode() const;

    void setBusyTimeout(int milliseconds);
    void useExtendedResultCodes();

    // Runs statements that take no parameters; their rows are dropped.
    int execute(std::string_view sql);
    // Prepares the first statement of sql into statement. Text of nothing but
    // blanks and comments gives SQLITE_OK and an empty statement; rest, when
    // asked for, receives the text after the first statement. flags are
    // SQLITE_PREPARE_... (SQLITE_PREPARE_PERSISTENT for statements kept long).
    int prepare(std::string_view sql, Statement& statement, unsigned flags = 0, std::string_view* rest = nullptr);

    std::int64_t lastInsertRowId() const;
    // Rows changed by the last statement, and since the connection opened.
    int changes() const;
    std::int64_t totalChanges() const;
    bool isReadOnly(const char* schema = "main") const;

private:
    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    std::string m_openFailure;
};

} // namespace qelm::sqlite
