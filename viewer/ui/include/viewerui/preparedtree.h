#pragma once

#include <viewer/treenode.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

namespace qelm::viewerui {

// The tree menu's nodes, read from the catalogue while the wait window's pause
// runs, so that the main window only has to show them once the pause is over.
// The set-based tree is a few long statements that cannot be cut into pieces
// for the pause's event loop: they are read on a thread of their own, through a
// connection of its own that only reads, and the pause keeps pumping events
// as before. The main window's own connection is still the one every click and
// page uses.
class PreparedTree final {
public:
    // Nothing prepared: the main window builds its tree itself.
    PreparedTree() = default;
    // Starts reading the catalogue file at the path.
    static PreparedTree start(std::string cataloguePath, std::string cAppPath);

    // The nodes, waiting for the reading to end; nullopt when nothing was
    // prepared or the reading failed (the main window then builds the tree
    // itself, and a failure is reported by its own connection, as before).
    std::optional<std::vector<viewer::TreeNode>> take();

private:
    std::future<std::vector<viewer::TreeNode>> m_nodes;
};

} // namespace qelm::viewerui
