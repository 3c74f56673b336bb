#pragma once

#include <viewer/treenode.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qelm::viewer {

// The positions of the tree's nodes by key, for a list that only grows: an
// open-addressing table of positions into the list, so that neither the keys
// are copied nor one allocation made per node (the tree has tens of
// thousands).
class NodeKeyIndex final {
public:
    explicit NodeKeyIndex(const std::vector<TreeNode>& nodes) : m_nodes(nodes) {}

    void clear(std::size_t expected);
    // Records the node at this position of the list (its key not yet recorded).
    void add(std::size_t position);
    // The position of the node with this key; npos when there is none.
    std::size_t find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != npos; }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    void grow();
    std::size_t slotOf(std::string_view key) const;

    const std::vector<TreeNode>& m_nodes;
    std::vector<std::uint32_t> m_slots; // position + 1; 0 for an empty slot
    std::size_t m_count = 0;
};

} // namespace qelm::viewer
