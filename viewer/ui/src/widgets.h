#pragma once

// Small widgets of the viewer's windows: colours as the window designs give
// them, pictures that answer a click, and the splitter bar.

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QTreeView>
#include <QWidget>

#include <cstdint>

namespace qelm::viewerui {

// A colour written as a BGR value (&H00BBGGRR&).
inline QColor bgr(std::uint32_t value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// A plain box filled with one colour.
QWidget* colourBox(const QColor& colour, QWidget* parent);

// A picture (image or picture box) that reports a click.
class PictureControl final : public QLabel {
    Q_OBJECT
public:
    // file: the picture; a missing file shows the background only. stretched:
    // the picture is scaled to the control's size.
    PictureControl(const QString& file, bool stretched, QWidget* parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A band picture that widens without stretching its lettering: the picture at
// its own width, scaled to the control's height, and its last column drawn on
// to the control's right edge. Reports a click like PictureControl.
//
// A control may lie over the band's right end (the restart picture): when the
// lettering does not fit whole to the left of it, only the band's emblem (the
// picture's first mark, up to the first gap) is drawn, so nothing covers words.
class BandPicture final : public QWidget {
    Q_OBJECT
public:
    BandPicture(const QString& file, QWidget* parent);
    // Pixels at the right end that another control covers.
    void setCoveredRight(int pixels);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap m_picture;
    int m_coveredRight = 0;
    // In the picture's own columns: where its marks end, and where its first mark (the emblem) ends.
    int m_letteringEnd = 0;
    int m_emblemEnd = 0;
};

// The tree menu's view: its one column as wide as its longest entry (the pane
// scrolls sideways for it) and never narrower than the pane, so a selected
// node is highlighted across the whole pane however wide the user made it.
class CatalogTreeView final : public QTreeView {
    Q_OBJECT
public:
    explicit CatalogTreeView(QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The splitter bar `imgSplitter`: reports the pointer's position inside the
// bar, in pixels, from press to release.
class SplitterBar final : public QWidget {
    Q_OBJECT
public:
    explicit SplitterBar(const QColor& colour, QWidget* parent);

signals:
    void mouseDown();
    void mouseMove(int x);
    void mouseUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace qelm::viewerui
