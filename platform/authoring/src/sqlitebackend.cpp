/*
 * Serves the authoring connection from a folder of SQLite files. The constructor only checks that
 * the folder exists, selectDatabase opens one existing file in it, and execute runs a single
 * statement on that file. execute prepares the text and rejects empty text, several statements or
 * a mismatched parameter count. It then binds each Variant and steps to the end, collecting every
 * row as Variants before building the Recordset. The helpers at the top turn library failures into
 * AuthoringError numbers and convert values in both directions.
 */
#include "sqlitebackend.h"

#include <authoring/authoringerror.h>

#include <climits>
#include <filesystem>

namespace qelm::authoring {
namespace {

// A missing table gets its own number, UnknownTable; every other prepare or step failure is
// CommandFailed, and both carry the library's message.
[[noreturn]] void throwStatementError(const sqlite::Connection& db) {
    std::string message = db.errorMessage();
    if (message.starts_with("no such table"))
        throw AuthoringError(err::UnknownTable, "Unknown table in statement: " + message);
    throw AuthoringError(err::CommandFailed, "SQL error: " + message);
}

// Parameter indices are 1-based. Null-like Variants bind as NULL, while Integer, Long and Boolean
// all go through toLong and bind as 64-bit integers.
void bind(sqlite::Statement& statement, int index, const com::Variant& value) {
    switch (value.type()) {
    case com::VarType::Empty:
    case com::VarType::Null:
    case com::VarType::Missing:
        statement.bindNull(index);
        return;
    case com::VarType::Integer:
    case com::VarType::Long:
    case com::VarType::Boolean:
        statement.bindInt64(index, value.toLong());
        return;
    case com::VarType::Double:
        statement.bindDouble(index, value.toDouble());
        return;
    case com::VarType::String: {
        statement.bindText(index, value.toString());
        return;
    }
    // Arrays, objects and any type not listed leave the switch and reach the throw below.
    case com::VarType::Array:
    case com::VarType::Object:
        break;
    }
    throw AuthoringError(err::InvalidArgument, std::string("A value of type ") + com::Variant::typeName(value.type()) +
                                                   " cannot be bound to a statement parameter");
}

com::Variant columnValue(const sqlite::Statement& statement, int column) {
    switch (statement.columnType(column)) {
    case SQLITE_NULL:
        return com::Variant::null();
    case SQLITE_INTEGER: {
        std::int64_t number = statement.columnInt64(column);
        // Integers that fit in 32 bits become a 32-bit Variant and wider ones become double. For
        // example, 3000000000 comes back as 3e9, and values beyond 2^53 may be rounded.
        if (number >= INT32_MIN && number <= INT32_MAX)
            return com::Variant(static_cast<std::int32_t>(number));
        return com::Variant(static_cast<double>(number));
    }
    case SQLITE_FLOAT:
        return com::Variant(statement.columnDouble(column));
    // Text and every other storage class, blobs included, are read as text.
    default: {
        return com::Variant(statement.columnText(column));
    }
    }
}

// Whether the text left after a statement holds more than blanks and comments.
bool hasMoreStatements(sqlite::Connection& db, std::string_view rest) {
    // Preparing the remainder yields no statement and SQLITE_OK when only blanks or comments are
    // left. A prepare error also counts as more text, so bad trailing text is rejected rather than
    // ignored.
    sqlite::Statement next;
    return db.prepare(rest, next) != SQLITE_OK || next;
}

} // namespace

SqliteBackend::SqliteBackend(const std::string& folder) : m_folder(folder) {
    // The error_code overload keeps a filesystem failure from throwing; such a failure simply
    // counts as no folder.
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        throw AuthoringError(err::ServerNotFound, "The authoring database folder \"" + folder + "\" does not exist");
}

SqliteBackend::~SqliteBackend() {
    close();
}

void SqliteBackend::close() {
    m_db.close();
}

void SqliteBackend::selectDatabase(const std::string& name) {
    // The name picks a file inside the folder and nothing else.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw AuthoringError(err::CannotOpenDatabase, "Cannot open database \"" + name + "\": not a database name");
    // For the name "orvet" this is "<folder>/orvet.db".
    std::filesystem::path file = std::filesystem::path(m_folder) / (name + ".db");
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw AuthoringError(err::CannotOpenDatabase,
                             "Cannot open database \"" + name + "\": there is no file " + file.string());
    // All the checks above run before close(), so a rejected name leaves the previously selected
    // database open. If the open below fails, the old connection is already gone and no database
    // is selected.
    close();
    // The file is opened read-write without the create flag. The no-mutex flag means SQLite does
    // not serialise calls on this connection, so one backend must not be used from two threads at
    // once.
    if (m_db.open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
        throw AuthoringError(err::CannotOpenDatabase, "Cannot open database \"" + name + "\": " + m_db.errorMessage());
    // Another program may be writing the same file: wait for it a while.
    m_db.setBusyTimeout(10000);
    // The path is recorded only after a successful open, and databaseFile reports it only while
    // m_db is open.
    m_file = file.string();
}

Recordset SqliteBackend::execute(const std::string& sql, const std::vector<com::Variant>& params) {
    if (!m_db)
        throw AuthoringError(err::NotConnected, "No authoring database is selected");
    sqlite::Statement statement;
    std::string_view rest;
    // rest receives the text that follows the first statement.
    if (m_db.prepare(sql, statement, 0, &rest) != SQLITE_OK)
        throwStatementError(m_db);
    // Text made only of blanks or comments prepares to no statement.
    if (!statement)
        throw AuthoringError(err::CommandFailed, "SQL error: the statement is empty");
    if (hasMoreStatements(m_db, rest))
        throw AuthoringError(err::CommandFailed, "SQL error: only one statement may be run at a time");
    // The counts must match exactly, and extra values are an error too. For example, one value for
    // a statement with no "?" gives "0 parameters but 1".
    int expected = statement.parameterCount();
    if (expected != static_cast<int>(params.size()))
        throw AuthoringError(err::InvalidArgument, "The statement has " + std::to_string(expected) +
                                                       " parameters but " + std::to_string(params.size()) +
                                                       " values were given");
    for (std::size_t i = 0; i < params.size(); ++i)
        bind(statement, static_cast<int>(i + 1), params[i]);

    // The change counter is read before stepping, so the difference counts the rows this statement
    // changed; an UPDATE of one row gives 1.
    std::int64_t changesBefore = m_db.totalChanges();
    int columns = statement.columnCount();
    std::vector<std::vector<com::Variant>> rows;
    int rc;
    while ((rc = statement.step()) == SQLITE_ROW) {
        std::vector<com::Variant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.push_back(columnValue(statement, c));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        throwStatementError(m_db);
    // Statements without result columns return only the affected count. A query keeps its column
    // names even when it returns no rows.
    if (columns == 0)
        return Recordset::withoutRows(static_cast<long>(m_db.totalChanges() - changesBefore));
    std::vector<std::string> names;
    for (int c = 0; c < columns; ++c)
        names.push_back(statement.columnName(c));
    return Recordset(std::move(names), std::move(rows));
}

} // namespace qelm::authoring
