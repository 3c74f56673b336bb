#pragma once

#include <QIcon>
#include <QPixmap>

namespace qelm::viewerui {

// The tree's image list `imgListTree`: nine pictures, 16 pixels high, by
// index from 1: an open book (section roots), a closed and an open folder,
// pages marked "E", with a bar chart, with a drawing, with an arrow and a
// question mark, with a dollar sign, and an information sign. Drawn here,
// so they need a running QGuiApplication.
class TreePictures final {
public:
    static constexpr int kCount = 9;
    static constexpr int kSize = 16;

    TreePictures();

    // The picture of an index from 1 to 9; a null pixmap for any other.
    QPixmap picture(int index) const;
    // A node's icon: image normally, selectedImage while the node is selected.
    QIcon icon(int image, int selectedImage) const;

private:
    QPixmap m_pictures[kCount];
};

} // namespace qelm::viewerui
