/*
 * Connection owns one sqlite3 handle and the path it was last asked to open. open records the file
 * and, on failure, keeps SQLite's text in m_openFailure, because a failed open leaves no handle to
 * ask later. errorMessage, errorText and errorCode read from the handle while one is open and fall
 * back to that text, or to SQLITE_MISUSE, otherwise. execute and prepare refuse a closed
 * connection with SQLITE_MISUSE; the other accessors hand m_db to SQLite as it is.
 */
#include <sqlite/connection.h>

#include <sqlite3.h>

#include <utility>

namespace qelm::sqlite {

Connection::~Connection() {
    close();
}

// The source's m_db is set to nullptr, so its destructor's close does nothing.
Connection::Connection(Connection&& other) noexcept
    : m_file(std::move(other.m_file)), m_db(std::exchange(other.m_db, nullptr)),
      m_openFailure(std::move(other.m_openFailure)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // The handle held before is released first, or it would be lost when m_db is overwritten.
        close();
        m_file = std::move(other.m_file);
        m_db = std::exchange(other.m_db, nullptr);
        m_openFailure = std::move(other.m_openFailure);
    }
    return *this;
}

int Connection::open(const std::filesystem::path& file, int flags) {
    close();
    m_file = file;
    // Cleared so that a failure text from an earlier open does not outlive a later successful one.
    m_openFailure.clear();
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (result != SQLITE_OK) {
        // SQLite hands back a handle even on failure, only to tell why.
        m_openFailure = db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
        // The failed handle is released at once; m_db stays nullptr, so isOpen reports false.
        sqlite3_close_v2(db);
        return result;
    }
    m_db = db;
    return SQLITE_OK;
}

void Connection::close() {
    // close_v2: a statement still alive keeps the connection until it goes.
    if (m_db)
        sqlite3_close_v2(std::exchange(m_db, nullptr));
}

std::string Connection::errorMessage() const {
    if (m_db)
        return sqlite3_errmsg(m_db);
    // Order: the open handle's message, else the kept open failure, else a fixed text for a
    // connection never opened.
    return m_openFailure.empty() ? "the database is not open" : m_openFailure;
}

std::string Connection::errorText() const {
    return m_file.string() + ": " + errorMessage();
}

int Connection::errorCode() const {
    // SQLITE_MISUSE whenever closed, even after a failed open that returned another code.
    return m_db ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE;
}

void Connection::setBusyTimeout(int milliseconds) {
    sqlite3_busy_timeout(m_db, milliseconds);
}

void Connection::useExtendedResultCodes() {
    sqlite3_extended_result_codes(m_db, 1);
}

int Connection::execute(std::string_view sql) {
    if (!m_db)
        return SQLITE_MISUSE;
    // sqlite3_exec needs text that ends in a NUL, which a string_view need not have, so the text
    // is copied.
    const std::string text(sql);
    return sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr);
}

int Connection::prepare(std::string_view sql, Statement& statement, unsigned flags, std::string_view* rest) {
    // Finalized first, so the statement is empty after every failure, SQLITE_MISUSE included.
    statement.finalize();
    if (!m_db)
        return SQLITE_MISUSE;
    sqlite3_stmt* prepared = nullptr;
    const char* tail = nullptr;
    // An empty view may carry no pointer at all; SQLite takes that for misuse.
    const char* text = sql.data() ? sql.data() : "";
    const int result =
        sqlite3_prepare_v3(m_db, text, static_cast<int>(sql.size()), flags, &prepared, rest ? &tail : nullptr);
    statement = Statement(prepared);
    if (rest)
        *rest = tail ? sql.substr(static_cast<std::size_t>(tail - text)) : std::string_view();
    return result;
}

std::int64_t Connection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

int Connection::changes() const {
    return sqlite3_changes(m_db);
}

std::int64_t Connection::totalChanges() const {
    return sqlite3_total_changes64(m_db);
}

bool Connection::isReadOnly(const char* schema) const {
    return sqlite3_db_readonly(m_db, schema) != 0;
}

} // namespace qelm::sqlite
