/*
 * Hands out key handles counting up from kFirst, wrapping to kFirst after the largest HKEY and
 * skipping numbers still in use.
 */
#include "handletable.h"

#include <limits>

namespace qelm::registry {

HKEY HandleTable::add(Entry entry) {
    while (m_entries.contains(m_next))
        m_next = m_next == std::numeric_limits<HKEY>::max() ? kFirst : m_next + 1;
    const HKEY handle = m_next;
    m_entries.emplace(handle, entry);
    // Moving past the number just given keeps a just-closed handle's number from coming back at
    // once.
    m_next = m_next == std::numeric_limits<HKEY>::max() ? kFirst : m_next + 1;
    return handle;
}

const HandleTable::Entry* HandleTable::find(HKEY handle) const {
    const auto found = m_entries.find(handle);
    return found == m_entries.end() ? nullptr : &found->second;
}

bool HandleTable::remove(HKEY handle) {
    return m_entries.erase(handle) > 0;
}

} // namespace qelm::registry
