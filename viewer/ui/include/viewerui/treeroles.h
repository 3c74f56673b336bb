#pragma once

#include <Qt>

namespace qelm::viewerui {

// The data roles of the catalogue tree model beyond Qt's own (display text,
// decoration icon).
enum TreeRole : int {
    TagRole = Qt::UserRole + 1, // QString: the node's action (document path, "*" code, "#" text, or empty)
    KeyRole,                    // QString: the node's unique key
    ImageRole,                  // int: picture index (1 to 9)
    SelectedImageRole,          // int: picture index while selected
    ExpandedRole,               // bool: expanded when the tree is shown
};

} // namespace qelm::viewerui
