/*
 * The table collection of one database, read anew from the file on each call through tableNames,
 * so its order and count follow the file. Items are TableDef states bound to the database. Append
 * turns a pending definition into the table it creates, and Delete drops a table by name.
 */
#include <dao/tabledefs.h>

#include "databasestate.h"
#include "errors.h"
#include "fieldtype.h"
#include "states.h"
#include "tableschema.h"

#include <text/lettercase.h>

namespace qelm::dao {
namespace {

TableDef existing(const std::shared_ptr<detail::DatabaseState>& database, const std::string& name) {
    auto state = std::make_shared<detail::TableDefState>();
    state->name = name;
    state->database = database;
    state->system = detail::isSystemTable(name);
    return TableDef(state);
}

} // namespace

TableDefs::TableDefs(std::shared_ptr<detail::DatabaseState> database) : m_database(std::move(database)) {}

// Each call reads the names from the file again.
int TableDefs::Count() const {
    return static_cast<int>(detail::tableNames(*m_database).size());
}

// Positions follow tableNames: sqlite_master first, then the other system tables, then user
// tables.
TableDef TableDefs::Item(int index) const {
    auto names = detail::tableNames(*m_database);
    if (index < 0 || index >= static_cast<int>(names.size()))
        throw detail::engineError(err::ItemNotFound);
    return existing(m_database, names[static_cast<std::size_t>(index)]);
}

// The name is matched without regard to case, and the TableDef takes the file's spelling.
TableDef TableDefs::Item(std::string_view name) const {
    for (const auto& table : detail::tableNames(*m_database))
        if (text::equalsIgnoringAsciiCase(table, name))
            return existing(m_database, table);
    throw detail::engineError(err::ItemNotFound);
}

void TableDefs::Append(const TableDef& table) {
    detail::TableDefState& state = *table.state();
    // A definition already bound to a table cannot be appended again.
    if (state.database)
        throw detail::engineError(err::NameExists);
    detail::checkName(state.name);
    if (state.fields.empty())
        throw detail::engineError(err::NoFieldDefined);
    // Names differing only in ASCII case count as the same table.
    for (const auto& name : detail::tableNames(*m_database))
        if (text::equalsIgnoringAsciiCase(name, state.name))
            throw detail::engineError(err::TableExists, state.name);
    detail::createTable(*m_database, state);
    // From now on the definition is the table: its fields and indexes are read from the file.
    for (auto& field : state.fields)
        field.definition()->locked = true;
    for (auto& index : state.indexes)
        index.state()->locked = true;
    state.fields.clear();
    state.indexes.clear();
    // Binding last, once the table is made: if createTable throws, the definition stays pending
    // and can be appended again.
    state.database = m_database;
}

void TableDefs::Delete(std::string_view name) {
    // Item throws ItemNotFound for a table that does not exist.
    TableDef table = Item(name);
    if (table.state()->system)
        throw detail::engineError(err::InvalidOperation);
    m_database->run("DROP TABLE " + detail::quoteName(table.Name()));
    // The cached schema no longer matches once the table is gone.
    m_database->schemaChanged();
}

} // namespace qelm::dao
