#include "sqlitebackend.h"

#include <authoring/authoringerror.h>

#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <memory>

namespace qelm::authoring {
namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

[[noreturn]] void throwStatementError(sqlite3* db) {
    std::string message = sqlite3_errmsg(db);
    if (message.rfind("no such table", 0) == 0)
        throw AuthoringError(err::UnknownTable, "Unknown table in statement: " + message);
    throw AuthoringError(err::CommandFailed, "SQL error: " + message);
}

void bind(sqlite3_stmt* statement, int index, const com::Variant& value) {
    switch (value.type()) {
    case com::VarType::Empty:
    case com::VarType::Null:
    case com::VarType::Missing:
        sqlite3_bind_null(statement, index);
        return;
    case com::VarType::Integer:
    case com::VarType::Long:
    case com::VarType::Boolean:
        sqlite3_bind_int64(statement, index, value.toLong());
        return;
    case com::VarType::Double:
        sqlite3_bind_double(statement, index, value.toDouble());
        return;
    case com::VarType::String: {
        std::string text = value.toString();
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case com::VarType::Array:
    case com::VarType::Object:
        break;
    }
    throw AuthoringError(err::InvalidArgument, std::string("A value of type ") + com::Variant::typeName(value.type()) +
                                                   " cannot be bound to a statement parameter");
}

com::Variant columnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return com::Variant::null();
    case SQLITE_INTEGER: {
        sqlite3_int64 number = sqlite3_column_int64(statement, column);
        if (number >= INT32_MIN && number <= INT32_MAX)
            return com::Variant(static_cast<std::int32_t>(number));
        return com::Variant(static_cast<double>(number));
    }
    case SQLITE_FLOAT:
        return com::Variant(sqlite3_column_double(statement, column));
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return com::Variant(std::string(text, sqlite3_column_bytes(statement, column)));
    }
    }
}

// Whether the text left after a statement holds more than blanks and comments.
bool hasMoreStatements(sqlite3* db, const char* tail) {
    sqlite3_stmt* next = nullptr;
    int rc = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
    bool more = rc != SQLITE_OK || next != nullptr;
    sqlite3_finalize(next);
    return more;
}

} // namespace

SqliteBackend::SqliteBackend(const std::string& folder) : m_folder(folder) {
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        throw AuthoringError(err::ServerNotFound, "The authoring database folder \"" + folder + "\" does not exist");
}

SqliteBackend::~SqliteBackend() {
    close();
}

void SqliteBackend::close() {
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void SqliteBackend::selectDatabase(const std::string& name) {
    // The name picks a file inside the folder and nothing else.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw AuthoringError(err::CannotOpenDatabase, "Cannot open database \"" + name + "\": not a database name");
    std::filesystem::path file = std::filesystem::path(m_folder) / (name + ".db");
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw AuthoringError(err::CannotOpenDatabase,
                             "Cannot open database \"" + name + "\": there is no file " + file.string());
    close();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw AuthoringError(err::CannotOpenDatabase, "Cannot open database \"" + name + "\": " + message);
    }
    // Another program may be writing the same file: wait for it a while.
    sqlite3_busy_timeout(db, 10000);
    m_db = db;
    m_file = file.string();
}

Recordset SqliteBackend::execute(const std::string& sql, const std::vector<com::Variant>& params) {
    if (!m_db)
        throw AuthoringError(err::NotConnected, "No authoring database is selected");
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK)
        throwStatementError(m_db);
    Statement statement(raw);
    if (!statement)
        throw AuthoringError(err::CommandFailed, "SQL error: the statement is empty");
    if (hasMoreStatements(m_db, tail))
        throw AuthoringError(err::CommandFailed, "SQL error: only one statement may be run at a time");
    int expected = sqlite3_bind_parameter_count(raw);
    if (expected != static_cast<int>(params.size()))
        throw AuthoringError(err::InvalidArgument, "The statement has " + std::to_string(expected) +
                                                       " parameters but " + std::to_string(params.size()) +
                                                       " values were given");
    for (std::size_t i = 0; i < params.size(); ++i)
        bind(raw, static_cast<int>(i + 1), params[i]);

    sqlite3_int64 changesBefore = sqlite3_total_changes64(m_db);
    int columns = sqlite3_column_count(raw);
    std::vector<std::vector<com::Variant>> rows;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        std::vector<com::Variant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.push_back(columnValue(raw, c));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        throwStatementError(m_db);
    if (columns == 0)
        return Recordset::withoutRows(static_cast<long>(sqlite3_total_changes64(m_db) - changesBefore));
    std::vector<std::string> names;
    for (int c = 0; c < columns; ++c)
        names.emplace_back(sqlite3_column_name(raw, c));
    return Recordset(std::move(names), std::move(rows));
}

} // namespace qelm::authoring
