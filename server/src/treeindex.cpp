/*
 * Turns a flat list of tree nodes, linked by parentKey, into parent, children and subtree-size
 * tables, and maps each key to its index for find. A node becomes a root when its parent key is
 * empty, unknown, or not earlier in the list.
 */
#include <server/treeindex.h>

namespace qelm::server {

TreeIndex::TreeIndex(std::vector<viewer::TreeNode> nodes)
    : m_nodes(std::move(nodes)), m_children(m_nodes.size()), m_parents(m_nodes.size(), npos),
      m_subtreeSizes(m_nodes.size(), 1) {
    // emplace keeps the first index when keys repeat, so find returns the earliest node with a
    // given key.
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        m_byKey.emplace(m_nodes[i].key, i);
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        std::size_t parent = m_nodes[i].parentKey.empty() ? npos : find(m_nodes[i].parentKey);
        // A parent is always added before its children; anything else would make a loop.
        if (parent == npos || parent >= i) {
            m_roots.push_back(i);
        } else {
            m_parents[i] = parent;
            m_children[parent].push_back(i);
        }
    }
    // Walking backwards adds each child into its parent's size before that parent is added to its
    // own parent. Since children always come after their parents, a node with two leaf children
    // ends with size 3.
    for (std::size_t i = m_nodes.size(); i-- > 0;)
        if (m_parents[i] != npos)
            m_subtreeSizes[m_parents[i]] += m_subtreeSizes[i];
}

std::size_t TreeIndex::find(std::string_view key) const {
    auto found = m_byKey.find(std::string(key));
    return found == m_byKey.end() ? npos : found->second;
}

} // namespace qelm::server
