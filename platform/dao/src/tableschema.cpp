#include "tableschema.h"

#include "databasestate.h"
#include "errors.h"
#include "fieldtype.h"

#include <text/lettercase.h>

#include <algorithm>

namespace qelm::dao::detail {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Every column of every row comes back as text; the SQL itself is the error subject.
Rows query(DatabaseState& database, const char* sql, std::string_view arg) {
    sqlite3* db = database.db();
    sqlite::Statement statement;
    int rc = database.connection.prepare(sql, statement);
    if (rc != SQLITE_OK)
        throw sqliteError(db, rc, sql);
    statement.bindText(1, arg);
    Rows rows;
    while ((rc = statement.step()) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < statement.columnCount(); ++i)
            row.push_back(statement.columnText(i));
    }
    if (rc != SQLITE_DONE)
        throw sqliteError(db, rc, sql);
    return rows;
}

// The CREATE TABLE text of the table, found by name without regard to case; empty when there is
// none.
std::string tableSql(DatabaseState& database, const std::string& table) {
    Rows rows =
        query(database, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", table);
    return rows.empty() ? std::string() : rows[0][0];
}

// The name written in "CONSTRAINT "name" PRIMARY KEY".
std::string primaryKeyName(const std::string& sql) {
    // The search runs on a lower-cased copy, while the name is read from the original text.
    std::string lower = text::asciiLowerCase(sql);
    auto key = lower.find("primary key");
    auto constraint = key == std::string::npos ? std::string::npos : lower.rfind("constraint \"", key);
    if (constraint == std::string::npos)
        return "PrimaryKey";
    std::string name;
    // 12 is the length of `constraint "`, so reading starts at the name's first character.
    std::size_t at = constraint + 12;
    for (; at < sql.size(); ++at) {
        // A doubled quote inside the name stands for one quote: `CONSTRAINT "Pk ""A"""` gives `Pk
        // "A"`.
        if (sql[at] == '"' && at + 1 < sql.size() && sql[at + 1] == '"')
            name += sql[at++];
        else if (sql[at] == '"')
            break;
        else
            name += sql[at];
    }
    // The name counts only if blanks alone separate its closing quote from the primary key;
    // otherwise, or with no closing quote, the default "PrimaryKey" is used.
    return lower.find_first_not_of(' ', at + 1) == key ? name : "PrimaryKey";
}

Index lockedIndex(std::string name, bool primary, bool unique, const std::vector<std::string>& columns) {
    auto state = std::make_shared<IndexState>();
    state->name = std::move(name);
    state->primary = primary;
    // A primary key is always unique; its fields carry names only.
    state->unique = unique || primary;
    for (const auto& column : columns) {
        auto field = std::make_shared<FieldState>();
        field->name = column;
        field->locked = true;
        state->fields.emplace_back(field);
    }
    state->locked = true;
    return Index(state);
}

std::string columnList(const IndexState& index) {
    std::string list;
    for (const auto& field : index.fields)
        list += (list.empty() ? "" : ", ") + quoteName(field.Name());
    return list;
}

// A table "Orders" with index "ByDate" gives the SQLite index "Orders.ByDate"; readIndexes strips
// the prefix again.
std::string createIndexSql(const std::string& table, const IndexState& index) {
    // Index names are per table here and per file in SQLite: the table's name leads.
    return std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX " + quoteName(table + "." + index.name) +
           " ON " + quoteName(table) + " (" + columnList(index) + ")";
}

// Runs the statements as one change: all or nothing.
void runTogether(DatabaseState& database, const std::vector<std::string>& statements) {
    database.run("SAVEPOINT qelm_build");
    try {
        for (const auto& sql : statements)
            database.run(sql);
        database.run("RELEASE qelm_build");
    } catch (...) {
        // The rollback's own result is ignored so that the first error is the one rethrown.
        sqlite3_exec(database.db(), "ROLLBACK TO qelm_build; RELEASE qelm_build", nullptr, nullptr, nullptr);
        // Marked changed on failure too, since the savepoint undid what the statements did.
        database.schemaChanged();
        throw;
    }
    database.schemaChanged();
}

void checkIndexColumns(const IndexState& index, const std::vector<Field>& fields) {
    // Each index column must name one of the fields, without regard to case; otherwise
    // ItemNotFound.
    for (const auto& column : index.fields) {
        bool found = std::any_of(fields.begin(), fields.end(), [&](const Field& field) {
            return text::equalsIgnoringAsciiCase(field.Name(), column.Name());
        });
        if (!found)
            throw engineError(err::ItemNotFound);
    }
}

// SQLite cannot add a primary key to a table: the table is made anew with it.
void addPrimaryKey(DatabaseState& database, const std::string& table, const IndexState& index) {
    std::string sql = tableSql(database, table);
    auto open = sql.find('(');
    auto close = sql.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        throw engineError(err::InvalidOperation);
    // The constraint goes just before the last ")": `("a" INTEGER)` becomes `("a" INTEGER,
    // CONSTRAINT "Pk" PRIMARY KEY ("a"))`.
    std::string body = sql.substr(open, close - open) + ", CONSTRAINT " + quoteName(index.name) + " PRIMARY KEY (" +
                       columnList(index) + ")" + sql.substr(close);
    const std::string rebuilt = table + "_qelm_rebuild";
    std::vector<std::string> statements = {
        "CREATE TABLE " + quoteName(rebuilt) + " " + body,
        "INSERT INTO " + quoteName(rebuilt) + " SELECT * FROM " + quoteName(table),
        "DROP TABLE " + quoteName(table),
        "ALTER TABLE " + quoteName(rebuilt) + " RENAME TO " + quoteName(table),
    };
    // Dropping the table drops its indexes, so their stored SQL is run again after the rename,
    // when the table has its old name back. Indexes SQLite made itself have no SQL and are left
    // out.
    for (auto& row : query(database,
                           "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE "
                           "AND sql IS NOT NULL",
                           table))
        statements.push_back(row[0]);
    // Copy, drop and rename succeed or fail together.
    runTogether(database, statements);
}

} // namespace

bool isSystemTable(std::string_view name) {
    // "sqlite_" alone is not a system table; any longer name starting with it, in any case, is.
    return name.size() > 7 && text::equalsIgnoringAsciiCase(name.substr(0, 7), "sqlite_");
}

std::vector<std::string> tableNames(DatabaseState& database) {
    // sqlite_master does not list itself, so it is put first; other system tables follow, then
    // user tables, each in NOCASE name order.
    std::vector<std::string> names = {"sqlite_master"};
    std::vector<std::string> user;
    for (auto& row :
         query(database, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name COLLATE NOCASE", ""))
        (isSystemTable(row[0]) ? names : user).push_back(row[0]);
    names.insert(names.end(), user.begin(), user.end());
    return names;
}

std::vector<Field> readFields(DatabaseState& database, const std::string& table) {
    const std::string sql = tableSql(database, table);
    std::vector<Field> fields;
    for (auto& row : query(database, "SELECT name, type FROM pragma_table_info(?1)", table)) {
        auto state = std::make_shared<FieldState>();
        FieldType type = parseDeclaredType(row[1]);
        state->name = row[0];
        state->type = type.type;
        state->size = type.size;
        // A text field allows zero-length values unless the table's SQL contains the check
        // zeroLengthCheck makes for that column.
        state->allowZeroLength = isTextType(type.type) && sql.find(zeroLengthCheck(row[0])) == std::string::npos;
        state->locked = true;
        fields.emplace_back(state);
    }
    return fields;
}

std::vector<Index> readIndexes(DatabaseState& database, const std::string& table) {
    std::vector<Index> indexes;
    bool primaryFound = false;
    // Lower-cased so that the prefix is recognized without regard to case.
    const std::string prefix = text::asciiLowerCase(table) + ".";
    for (auto& row :
         query(database, "SELECT name, \"unique\", origin FROM pragma_index_list(?1) ORDER BY name", table)) {
        std::vector<std::string> columns;
        for (auto& column : query(database, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno", row[0]))
            columns.push_back(column[0]);
        // An index SQLite made for a PRIMARY KEY constraint has origin "pk" and takes its name
        // from the constraint text.
        bool primary = row[2] == "pk";
        std::string name = row[0];
        if (primary)
            name = primaryKeyName(tableSql(database, table));
        else if (text::asciiLowerCase(name).starts_with(prefix))
            name = name.substr(prefix.size());
        primaryFound = primaryFound || primary;
        indexes.push_back(lockedIndex(name, primary, row[1] == "1", columns));
    }
    // Without a primary key index, the key columns come from the pk order in table_info.
    if (!primaryFound) {
        // An INTEGER primary key is the row id itself and has no index of its own.
        std::vector<std::string> columns;
        for (auto& row : query(database, "SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk", table))
            columns.push_back(row[0]);
        if (!columns.empty())
            indexes.push_back(lockedIndex(primaryKeyName(tableSql(database, table)), true, true, columns));
    }
    // Primary keys first; the other indexes keep their name order.
    std::stable_partition(indexes.begin(), indexes.end(), [](const Index& index) { return index.Primary(); });
    return indexes;
}

void checkName(std::string_view name) {
    // Valid names have 1 to 64 characters, do not start with a space and contain none of . ! ` [ ]
    // or control characters below 0x20.
    bool valid = !name.empty() && name.size() <= 64 && name.front() != ' ';
    for (char c : name)
        valid =
            valid && c != '.' && c != '!' && c != '`' && c != '[' && c != ']' && static_cast<unsigned char>(c) >= 0x20;
    if (!valid)
        throw engineError(err::InvalidName, name);
}

void checkField(const FieldState& field) {
    checkName(field.name);
    // The type and size go through declaredType, which builds no column here.
    declaredType(field.type, field.size);
}

void checkIndex(const IndexState& index, const std::vector<Index>& existing) {
    checkName(index.name);
    if (index.fields.empty())
        throw engineError(err::NoFieldDefined);
    for (const auto& other : existing) {
        // The name check comes first, so an index both misnamed and primary reports IndexExists.
        if (text::equalsIgnoringAsciiCase(other.Name(), index.name))
            throw engineError(err::IndexExists);
        if (other.Primary() && index.primary)
            throw engineError(err::PrimaryKeyExists);
    }
}

void createTable(DatabaseState& database, const TableDefState& table) {
    std::string columns;
    for (const auto& field : table.fields) {
        const FieldState& state = *field.definition();
        columns +=
            (columns.empty() ? "" : ", ") + columnDefinition(state.name, state.type, state.size, state.allowZeroLength);
    }
    std::vector<std::string> statements;
    for (const auto& index : table.indexes) {
        // Every index is checked before any SQL runs, so a missing column leaves the file
        // untouched.
        checkIndexColumns(*index.state(), table.fields);
        if (index.Primary())
            columns += ", CONSTRAINT " + quoteName(index.Name()) + " PRIMARY KEY (" + columnList(*index.state()) + ")";
        else
            statements.push_back(createIndexSql(table.name, *index.state()));
    }
    // CREATE TABLE goes in front, since the index statements need the table.
    statements.insert(statements.begin(), "CREATE TABLE " + quoteName(table.name) + " (" + columns + ")");
    runTogether(database, statements);
}

void addColumn(DatabaseState& database, const std::string& table, const FieldState& field) {
    runTogether(database, {"ALTER TABLE " + quoteName(table) + " ADD COLUMN " +
                           columnDefinition(field.name, field.type, field.size, field.allowZeroLength)});
}

void addIndex(DatabaseState& database, const std::string& table, const IndexState& index) {
    // Columns are checked against the fields as the file has them, not pending definitions.
    checkIndexColumns(index, readFields(database, table));
    if (index.primary)
        addPrimaryKey(database, table, index);
    else
        runTogether(database, {createIndexSql(table, index)});
}

} // namespace qelm::dao::detail
