#pragma once

#include <string>

namespace qelm::viewer {

// Pictures of the tree's image list, by index.
enum TreeImage : int {
    kImageBook = 1,       // section roots
    kImageFolder = 2,     // groups, subgroups, drawing groups
    kImageFolderOpen = 3, // the same, selected
    kImagePageE = 4,      // "ET" documents (especificações técnicas)
    kImagePageChart = 5,
    kImagePageDrawing = 6,
    kImagePageQuestion = 7,
    kImagePageDollar = 8,
    kImageInformation = 9,
};

// One entry of the tree menu, in the order it is added. The tag carries the
// click's action: a document path, "*" and a subgroup code (price table), "#"
// and text (materials index), or nothing.
struct TreeNode {
    std::string parentKey; // empty for a root
    std::string key;
    std::string text;
    int image = 0;
    int selectedImage = 0;
    std::string tag;
    bool expanded = false;

    bool operator==(const TreeNode&) const = default;
};

} // namespace qelm::viewer
