/*
 * TableDef is a handle over a TableDefState, pending until TableDefs::Append and bound to the file
 * afterwards. CreateField and CreateIndex only build free-standing definitions; adding them to a
 * table happens elsewhere.
 */
#include <dao/tabledef.h>

#include <dao/constants.h>

#include "errors.h"
#include "fieldlist.h"
#include "states.h"

namespace qelm::dao {

TableDef::TableDef(std::shared_ptr<detail::TableDefState> state) : m_state(std::move(state)) {}

std::string TableDef::Name() const {
    return m_state->name;
}

// A table that exists cannot be renamed through its definition.
void TableDef::SetName(const std::string& name) {
    if (m_state->database)
        throw detail::engineError(err::InvalidOperation);
    m_state->name = name;
}

std::int32_t TableDef::Attributes() const {
    return m_state->system ? dbSystemObject : 0;
}

dao::Fields TableDef::Fields() const {
    return dao::Fields(detail::tableFields(m_state));
}

dao::Indexes TableDef::Indexes() const {
    return dao::Indexes(m_state);
}

Field TableDef::CreateField(const std::string& name, int type, long size) const {
    auto field = std::make_shared<detail::FieldState>();
    field->name = name;
    field->type = type;
    // Text and binary fields get the size asked for, or 255 when it is zero or less: dbText with
    // size 0 gives 255, with 50 gives 50. Other types get 0 here.
    field->size = type == dbText || type == dbBinary ? (size > 0 ? size : 255) : 0;
    static constexpr long fixed[] = {0, 1, 1, 2, 4, 8, 4, 8, 8};
    // Types from dbBoolean through dbDate take a fixed size looked up by their type code, whatever
    // size was passed.
    if (type >= dbBoolean && type <= dbDate)
        field->size = fixed[type];
    return Field(field);
}

dao::Index TableDef::CreateIndex(const std::string& name) const {
    auto index = std::make_shared<detail::IndexState>();
    index->name = name;
    return dao::Index(index);
}

} // namespace qelm::dao
