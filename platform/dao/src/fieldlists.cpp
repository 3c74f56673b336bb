/*
 * Backs the Fields collection with three lists behind the FieldList interface: a recordset's
 * columns, a table's fields and an index's fields. A stored table's fields are read from the
 * database on every call, while a table still being defined keeps them in its own list. Appending
 * to a stored table adds the column at once and locks the definition. The base lookup by name
 * walks item(int) and compares names ignoring ASCII case.
 */
#include "databasestate.h"
#include "errors.h"
#include "fieldlist.h"
#include "recordsetstate.h"
#include "states.h"
#include "tableschema.h"

#include <text/lettercase.h>

namespace qelm::dao::detail {
namespace {

class RecordsetFields final : public FieldList {
public:
    explicit RecordsetFields(std::shared_ptr<RecordsetState> recordset) : m_recordset(std::move(recordset)) {}
    int count() const override { return static_cast<int>(m_recordset->columns().names.size()); }
    Field item(int index) const override {
        if (index < 0 || index >= count())
            throw engineError(err::ItemNotFound);
        return Field(m_recordset, index);
    }
    // A recordset's columns come from its query, so none can be appended.
    void append(const Field&) override { throw engineError(err::InvalidOperation); }

private:
    std::shared_ptr<RecordsetState> m_recordset;
};

class TableFields final : public FieldList {
public:
    explicit TableFields(std::shared_ptr<TableDefState> table) : m_table(std::move(table)) {}

    // For a stored table, each call reads the fields from the database again, so count() and
    // item() each do a fresh read.
    std::vector<Field> fields() const {
        return m_table->database ? readFields(*m_table->database, m_table->name) : m_table->fields;
    }
    int count() const override { return static_cast<int>(fields().size()); }
    Field item(int index) const override {
        auto all = fields();
        if (index < 0 || index >= static_cast<int>(all.size()))
            throw engineError(err::ItemNotFound);
        return all[static_cast<std::size_t>(index)];
    }
    // Overrides the base lookup so the fields are read once, rather than once for every index
    // tried.
    Field item(std::string_view name) const override {
        for (const auto& field : fields())
            if (text::equalsIgnoringAsciiCase(field.Name(), name))
                return field;
        throw engineError(err::ItemNotFound);
    }
    void append(const Field& field) override {
        const std::shared_ptr<FieldState>& state = field.definition();
        if (!state || state->locked)
            throw engineError(err::InvalidOperation);
        // The definition is validated before either path, so an invalid field changes neither the
        // database nor the list.
        checkField(*state);
        if (m_table->database) {
            // SQLite refuses a name that differs only in case: the engine's 3191.
            addColumn(*m_table->database, m_table->name, *state);
            // Locked so the definition can no longer be edited once it has become a real column.
            state->locked = true;
            return;
        }
        // A table not yet stored checks duplicates itself, ignoring ASCII case. For example, "ID"
        // after "id" raises DuplicateField.
        for (const auto& existing : m_table->fields)
            if (text::equalsIgnoringAsciiCase(existing.Name(), state->name))
                throw engineError(err::DuplicateField);
        m_table->fields.push_back(field);
    }

private:
    std::shared_ptr<TableDefState> m_table;
};

class IndexFields final : public FieldList {
public:
    explicit IndexFields(std::shared_ptr<IndexState> index) : m_index(std::move(index)) {}
    int count() const override { return static_cast<int>(m_index->fields.size()); }
    Field item(int index) const override {
        if (index < 0 || index >= count())
            throw engineError(err::ItemNotFound);
        return m_index->fields[static_cast<std::size_t>(index)];
    }
    void append(const Field& field) override {
        // Needs a definition rather than a recordset column. Its name must pass checkName and must
        // be new to this index, ignoring ASCII case.
        if (m_index->locked || !field.definition())
            throw engineError(err::InvalidOperation);
        checkName(field.Name());
        for (const auto& existing : m_index->fields)
            if (text::equalsIgnoringAsciiCase(existing.Name(), field.Name()))
                throw engineError(err::DuplicateField);
        m_index->fields.push_back(field);
    }

private:
    std::shared_ptr<IndexState> m_index;
};

} // namespace

// The default lookup: the first field whose name matches ignoring ASCII case, or ItemNotFound.
Field FieldList::item(std::string_view name) const {
    for (int i = 0, n = count(); i < n; ++i) {
        Field field = item(i);
        if (text::equalsIgnoringAsciiCase(field.Name(), name))
            return field;
    }
    throw engineError(err::ItemNotFound);
}

std::shared_ptr<FieldList> recordsetFields(std::shared_ptr<RecordsetState> recordset) {
    return std::make_shared<RecordsetFields>(std::move(recordset));
}

std::shared_ptr<FieldList> tableFields(std::shared_ptr<TableDefState> table) {
    return std::make_shared<TableFields>(std::move(table));
}

std::shared_ptr<FieldList> indexFields(std::shared_ptr<IndexState> index) {
    return std::make_shared<IndexFields>(std::move(index));
}

} // namespace qelm::dao::detail
