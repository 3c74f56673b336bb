#pragma once

#include <viewer/treenode.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qelm::server {

// The catalogue's tree menu, built once when the server starts (the catalogue
// does not change while it is served), looked up by key from then on.
class TreeIndex final {
public:
    // The nodes in the order the tree menu adds them. A node whose parent key
    // is unknown is kept as a root.
    explicit TreeIndex(std::vector<viewer::TreeNode> nodes);

    std::size_t size() const { return m_nodes.size(); }
    const viewer::TreeNode& node(std::size_t index) const { return m_nodes[index]; }
    // The index of the node with this key; npos when there is none.
    std::size_t find(std::string_view key) const;
    const std::vector<std::size_t>& roots() const { return m_roots; }
    const std::vector<std::size_t>& children(std::size_t index) const { return m_children[index]; }
    // The node and every node below it.
    std::size_t subtreeSize(std::size_t index) const { return m_subtreeSizes[index]; }
    // The node's parent; npos for a root.
    std::size_t parent(std::size_t index) const { return m_parents[index]; }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    std::vector<viewer::TreeNode> m_nodes;
    std::unordered_map<std::string, std::size_t> m_byKey;
    std::vector<std::size_t> m_roots;
    std::vector<std::vector<std::size_t>> m_children;
    std::vector<std::size_t> m_parents;
    std::vector<std::size_t> m_subtreeSizes;
};

} // namespace qelm::server
