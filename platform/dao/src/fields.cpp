/*
 * A thin handle that forwards every call, errors included, to the FieldList it was built with.
 */
#include <dao/fields.h>

#include "fieldlist.h"

namespace qelm::dao {

Fields::Fields(std::shared_ptr<detail::FieldList> list) : m_list(std::move(list)) {}

int Fields::Count() const {
    return m_list->count();
}

Field Fields::Item(int index) const {
    return m_list->item(index);
}

Field Fields::Item(std::string_view name) const {
    return m_list->item(name);
}

void Fields::Append(const Field& field) {
    m_list->append(field);
}

} // namespace qelm::dao
