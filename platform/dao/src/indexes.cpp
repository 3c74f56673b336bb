/*
 * Presents a table's indexes as a collection. A table bound to a database reads them from that
 * database on every call, and an unbound table keeps them in its own list. Count and both Item
 * overloads work on a fresh copy of that list. Append checks the new index against the current
 * ones. It then either writes the index to the database and locks it, or stores it in the table's
 * list.
 */
#include <dao/indexes.h>

#include "databasestate.h"
#include "errors.h"
#include "states.h"
#include "tableschema.h"

#include <text/lettercase.h>

namespace qelm::dao {
namespace {

std::vector<Index> indexesOf(const detail::TableDefState& table) {
    return table.database ? detail::readIndexes(*table.database, table.name) : table.indexes;
}

} // namespace

Indexes::Indexes(std::shared_ptr<detail::TableDefState> table) : m_table(std::move(table)) {}

int Indexes::Count() const {
    return static_cast<int>(indexesOf(*m_table).size());
}

dao::Index Indexes::Item(int index) const {
    auto all = indexesOf(*m_table);
    if (index < 0 || index >= static_cast<int>(all.size()))
        throw detail::engineError(err::ItemNotFound);
    return all[static_cast<std::size_t>(index)];
}

dao::Index Indexes::Item(std::string_view name) const {
    for (const auto& index : indexesOf(*m_table))
        if (text::equalsIgnoringAsciiCase(index.Name(), name))
            return index;
    throw detail::engineError(err::ItemNotFound);
}

void Indexes::Append(const dao::Index& index) {
    detail::IndexState& state = *index.state();
    if (state.locked)
        throw detail::engineError(err::InvalidOperation);
    // The check comes before either branch, so a rejected index is neither written nor stored.
    detail::checkIndex(state, indexesOf(*m_table));
    if (m_table->database) {
        detail::addIndex(*m_table->database, m_table->name, state);
        // Once written to the database, the index and each of its fields are locked, so appending
        // the same index again throws InvalidOperation.
        state.locked = true;
        for (auto& field : state.fields)
            field.definition()->locked = true;
        return;
    }
    m_table->indexes.push_back(index);
}

} // namespace qelm::dao
