/*
 * Turns engine error numbers and SQLite failures into DaoError values that carry the engine's
 * messages. engineError looks up a number's text and fills its %s with an argument. sqliteError
 * maps SQLite's primary result code to an engine number. For codes it leaves unmapped, it reads
 * SQLite's message to tell apart a missing table, column or function, a name already taken, a
 * syntax error, and the rest. constraintError does the same for failed constraints, using the
 * CHECK forms that columnDefinition writes.
 */
#include "errors.h"

#include <sqlite3.h>

#include <map>

namespace qelm::dao::detail {
namespace {

// "%s" stands for the argument.
const std::map<int, std::string_view>& texts() {
    // A function-local static, built once on first use and returned by reference, so every lookup
    // shares the same map.
    static const std::map<int, std::string_view> table = {
        {err::ReservedError, "Reserved error (%s); there is no message for this error."},
        {err::InvalidArgument, "Invalid argument."},
        {err::TableExists, "Table '%s' already exists."},
        {err::NoCurrentRecord, "No current record."},
        {err::DuplicateValues, "The changes you requested to the table were not successful because they would create "
                               "duplicate values in the index, primary key, or relationship."},
        {err::FileNotFound, "Could not find file '%s'."},
        {err::DiskFull, "Not enough space on disk."},
        {err::ReadOnly, "Cannot update. Database or object is read-only."},
        {err::ResourceExceeded, "System resource exceeded."},
        {err::DiskError, "Disk or network error."},
        {err::InvalidPath, "'%s' is not a valid path. Make sure that the path name is spelled correctly."},
        {err::FileInUse, "Could not use '%s'; file already in use."},
        {err::Corrupt, "Cannot open database '%s'. It may not be a database that your application recognizes, or "
                       "the file may be corrupt."},
        {err::CouldNotLock, "Could not lock file."},
        {err::CannotOpen, "The database engine cannot open the file '%s'. It is already opened exclusively by "
                          "another user, or you need permission to view its data."},
        {err::TooFewParameters, "Too few parameters. Expected %s."},
        {err::SyntaxError, "Syntax error (missing operator) in query expression '%s'."},
        {err::MissingTable, "The database engine cannot find the input table or query '%s'. Make sure it exists and "
                            "that its name is spelled correctly."},
        {err::UndefinedFunction, "Undefined function '%s' in expression."},
        {err::InvalidName, "'%s' is not a valid name. Make sure that it does not include invalid characters or "
                           "punctuation and that it is not too long."},
        {err::FieldTooSmall, "The field is too small to accept the amount of data you attempted to add. Try "
                             "inserting or pasting less data."},
        {err::DuplicateField, "Cannot define field more than once."},
        {err::DatabaseExists, "Database already exists."},
        {err::InvalidOperation, "Invalid operation."},
        {err::InvalidFieldType, "Invalid field data type."},
        {err::Locked, "Could not update; currently locked."},
        {err::NoFieldDefined, "No field defined--cannot append TableDef or Index."},
        {err::ItemNotFound, "Item not found in this collection."},
        {err::PrimaryKeyExists, "Primary key already exists."},
        {err::IndexExists, "Index already exists."},
        {err::ValueRequired, "You must enter a value in the '%s' field."},
        {err::ZeroLength, "Field '%s' cannot be a zero-length string."},
        {err::UnrecognizedFormat, "Unrecognized database format '%s'."},
        {err::NameExists, "Cannot append. An object with that name already exists in the collection."},
        {err::ObjectInvalid, "Object invalid or no longer set."},
        {err::TypeMismatch, "Data type mismatch in criteria expression."},
    };
    return table;
}

// Returns the text after the first occurrence of lead, or an empty view when lead is absent.
// Callers treat an empty result as no match, which includes a message where lead is the very end.
// For example, "no such table: T1" with lead "no such table: " gives "T1".
std::string_view after(std::string_view message, std::string_view lead) {
    auto at = message.find(lead);
    return at == std::string_view::npos ? std::string_view{} : message.substr(at + lead.size());
}

// Only the "main." prefix is removed: "main.Orders" becomes "Orders", while other schema prefixes
// are kept.
std::string unqualified(std::string_view name) {
    if (name.starts_with("main."))
        name.remove_prefix(5);
    return std::string(name);
}

// A failed constraint: the expressions of the CHECK constraints that field
// definitions carry tell which rule it was.
DaoError constraintError(std::string_view message) {
    // SQLite names UNIQUE or PRIMARY KEY when a key clashes, and both become the engine's
    // duplicate-values error.
    if (message.find("UNIQUE") != std::string_view::npos || message.find("PRIMARY KEY") != std::string_view::npos)
        return engineError(err::DuplicateValues);
    if (auto column = after(message, "NOT NULL constraint failed: "); !column.empty()) {
        // The message names table.column, and only the part after the last dot is kept. For
        // example, "NOT NULL constraint failed: T.Name" gives "Name".
        auto dot = column.rfind('.');
        return engineError(err::ValueRequired, dot == std::string_view::npos ? column : column.substr(dot + 1));
    }
    if (auto check = after(message, "CHECK constraint failed: "); !check.empty()) {
        auto open = check.find('"');
        // When there is no opening quote, open + 1 wraps round to 0 and the search starts from the
        // beginning. That result is ignored, because open is npos and the whole expression stands
        // as the column.
        auto close = check.find('"', open + 1);
        std::string_view column = open == std::string_view::npos || close == std::string_view::npos
                                      ? check
                                      : check.substr(open + 1, close - open - 1);
        // An expression containing length( is the size check columnDefinition writes for text
        // fields. Any other CHECK is taken to be the zero-length rule.
        if (check.find("length(") != std::string_view::npos)
            return engineError(err::FieldTooSmall);
        return engineError(err::ZeroLength, column);
    }
    // Any other constraint failure, a foreign key for one, is also reported as duplicate values.
    return engineError(err::DuplicateValues);
}

} // namespace

// A number with no text takes the ReservedError text, but the error keeps the number that was
// asked for. Only the first %s is replaced, and with no arg it becomes empty. For example,
// FileNotFound with "a.db" gives "Could not find file 'a.db'.".
DaoError engineError(int number, std::string_view arg) {
    auto found = texts().find(number);
    std::string text(found == texts().end() ? texts().at(err::ReservedError) : found->second);
    if (auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, arg);
    return DaoError(number, text);
}

DaoError sqliteError(sqlite3* db, int rc, std::string_view subject) {
    // Without a connection, SQLite's generic text for the code is used in place of a connection's
    // last message.
    return sqliteError(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), subject);
}

DaoError sqliteError(int rc, std::string_view message, std::string_view subject) {
    // Masking keeps only the primary code, so an extended code such as SQLITE_IOERR_READ maps
    // exactly like SQLITE_IOERR.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return engineError(err::CouldNotLock);
    case SQLITE_NOTADB:
        return engineError(err::UnrecognizedFormat, subject);
    case SQLITE_CORRUPT:
        return engineError(err::Corrupt, subject);
    case SQLITE_READONLY:
        return engineError(err::ReadOnly);
    case SQLITE_FULL:
        return engineError(err::DiskFull);
    case SQLITE_NOMEM:
        return engineError(err::ResourceExceeded);
    case SQLITE_IOERR:
        return engineError(err::DiskError);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return engineError(err::CannotOpen, subject);
    case SQLITE_CONSTRAINT:
        return constraintError(message);
    default:
        break;
    }
    // Codes that reach this point, such as a plain SQLITE_ERROR, are told apart by SQLite's
    // message text.
    if (auto table = after(message, "no such table: "); !table.empty())
        return engineError(err::MissingTable, unqualified(table));
    if (!after(message, "no such column: ").empty())
        return engineError(err::TooFewParameters, "1");
    if (auto function = after(message, "no such function: "); !function.empty())
        return engineError(err::UndefinedFunction, function);
    if (message.starts_with("table ") && message.ends_with(" already exists")) {
        // The name lies between "table " (6 characters) and " already exists" (15 characters). If
        // it is quoted, the outer quotes are stripped before the "main." prefix is removed.
        auto name = message.substr(6, message.size() - 6 - 15);
        return engineError(err::TableExists,
                           unqualified(name.starts_with('"') ? name.substr(1, name.size() - 2) : name));
    }
    if (message.starts_with("index ") && message.ends_with(" already exists"))
        return engineError(err::IndexExists);
    if (message.find("duplicate column name") != std::string_view::npos)
        return engineError(err::DuplicateField);
    if (message.find("syntax error") != std::string_view::npos ||
        message.find("incomplete input") != std::string_view::npos ||
        message.find("unrecognized token") != std::string_view::npos)
        return engineError(err::SyntaxError, subject);
    // Anything unrecognised keeps SQLite's own message as the argument of the reserved error.
    return engineError(err::ReservedError, message);
}

} // namespace qelm::dao::detail
