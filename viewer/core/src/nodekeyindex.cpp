#include <viewer/nodekeyindex.h>

#include <functional>

namespace qelm::viewer {

void NodeKeyIndex::clear(std::size_t expected) {
    std::size_t size = 64;
    while (size < 2 * expected)
        size *= 2;
    m_slots.assign(size, 0);
    m_count = 0;
}

// The slot holding the key, or the empty slot where it would go.
std::size_t NodeKeyIndex::slotOf(std::string_view key) const {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = std::hash<std::string_view>{}(key)&mask;
    while (m_slots[slot] != 0 && m_nodes[m_slots[slot] - 1].key != key)
        slot = (slot + 1) & mask;
    return slot;
}

std::size_t NodeKeyIndex::find(std::string_view key) const {
    if (m_slots.empty())
        return npos;
    const std::uint32_t entry = m_slots[slotOf(key)];
    return entry == 0 ? npos : entry - 1;
}

void NodeKeyIndex::add(std::size_t position) {
    // At most half full, so that a search stops soon at an empty slot.
    if (2 * (m_count + 1) > m_slots.size())
        grow();
    m_slots[slotOf(m_nodes[position].key)] = static_cast<std::uint32_t>(position + 1);
    ++m_count;
}

void NodeKeyIndex::grow() {
    std::vector<std::uint32_t> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 64 : 2 * old.size(), 0);
    for (std::uint32_t entry : old)
        if (entry != 0)
            m_slots[slotOf(m_nodes[entry - 1].key)] = entry;
}

} // namespace qelm::viewer
