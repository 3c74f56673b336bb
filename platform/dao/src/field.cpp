/*
 * A Field is backed either by a recordset column, read through that recordset, or by a FieldState
 * definition that can be edited until it is locked. Name, Type and Size use the recordset when one
 * is set and otherwise the definition. With neither, they return an empty name or 0. The setters
 * only touch a definition, and Value needs a recordset.
 */
#include <dao/field.h>

#include "errors.h"
#include "recordsetstate.h"
#include "states.h"

namespace qelm::dao {
namespace {

// Raises InvalidOperation for a recordset column, which has no definition, and for a definition
// already locked by being added to a stored table.
detail::FieldState& changeable(const std::shared_ptr<detail::FieldState>& definition) {
    if (!definition || definition->locked)
        throw detail::engineError(err::InvalidOperation);
    return *definition;
}

} // namespace

Field::Field(std::shared_ptr<detail::FieldState> definition) : m_definition(std::move(definition)) {}

Field::Field(std::shared_ptr<detail::RecordsetState> recordset, int column)
    : m_recordset(std::move(recordset)), m_column(column) {}

std::string Field::Name() const {
    // m_column is not checked here; RecordsetFields::item checks the range before it hands out
    // such a Field.
    if (m_recordset)
        return m_recordset->columns().names[static_cast<std::size_t>(m_column)];
    return m_definition ? m_definition->name : std::string();
}

int Field::Type() const {
    if (m_recordset)
        return m_recordset->columnType(m_column);
    return m_definition ? m_definition->type : 0;
}

long Field::Size() const {
    if (m_recordset) {
        long size = m_recordset->columns().sizes[static_cast<std::size_t>(m_column)];
        return size;
    }
    return m_definition ? m_definition->size : 0;
}

// A recordset column always reports false.
bool Field::AllowZeroLength() const {
    return m_definition && m_definition->allowZeroLength;
}

void Field::SetName(const std::string& name) {
    changeable(m_definition).name = name;
}

void Field::SetType(int type) {
    changeable(m_definition).type = type;
}

void Field::SetSize(long size) {
    changeable(m_definition).size = size;
}

void Field::SetAllowZeroLength(bool allow) {
    changeable(m_definition).allowZeroLength = allow;
}

com::Variant Field::Value() const {
    // A field that is only a definition has no value to read.
    if (!m_recordset)
        throw detail::engineError(err::InvalidOperation);
    return m_recordset->value(m_column);
}

} // namespace qelm::dao
