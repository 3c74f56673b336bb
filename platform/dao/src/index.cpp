/*
 * Index is a handle on a shared IndexState. Its name, primary and unique flags can be set until
 * the state is locked. Its fields are listed and appended through indexFields.
 */
#include <dao/index.h>

#include "errors.h"
#include "fieldlist.h"
#include "states.h"

namespace qelm::dao {
namespace {

detail::IndexState& changeable(const std::shared_ptr<detail::IndexState>& state) {
    if (state->locked)
        throw detail::engineError(err::InvalidOperation);
    return *state;
}

} // namespace

Index::Index(std::shared_ptr<detail::IndexState> state) : m_state(std::move(state)) {}

std::string Index::Name() const {
    return m_state->name;
}

bool Index::Primary() const {
    return m_state->primary;
}

bool Index::Unique() const {
    // A primary index counts as unique even when its unique flag is off.
    return m_state->unique || m_state->primary;
}

void Index::SetName(const std::string& name) {
    changeable(m_state).name = name;
}

void Index::SetPrimary(bool primary) {
    changeable(m_state).primary = primary;
}

void Index::SetUnique(bool unique) {
    changeable(m_state).unique = unique;
}

dao::Fields Index::Fields() const {
    return dao::Fields(detail::indexFields(m_state));
}

// Only the name is set, and the new field is not added to the index until the caller appends it
// through Fields.
Field Index::CreateField(const std::string& name) const {
    auto field = std::make_shared<detail::FieldState>();
    field->name = name;
    return Field(field);
}

} // namespace qelm::dao
