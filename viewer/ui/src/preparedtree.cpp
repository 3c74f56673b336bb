/*
 * Reads the catalogue's tree menu on its own thread as soon as start is called, for take to
 * collect later. A read that throws a std::exception, or a second take, yields no tree instead of
 * an exception.
 */
#include <viewerui/preparedtree.h>

#include <viewer/treemenu.h>

#include <exception>
#include <utility>

namespace qelm::viewerui {

PreparedTree PreparedTree::start(std::string cataloguePath, std::string cAppPath) {
    PreparedTree tree;
    tree.m_nodes = std::async(std::launch::async, [path = std::move(cataloguePath), appPath = std::move(cAppPath)] {
        return viewer::readTreeMenu(path, appPath);
    });
    return tree;
}

std::optional<std::vector<viewer::TreeNode>> PreparedTree::take() {
    if (!m_nodes.valid())
        return std::nullopt;
    try {
        return m_nodes.get();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace qelm::viewerui
