/*
 * Small Qt widgets for the viewer's windows: a one-colour box, pictures that emit clicked on a
 * left-button release inside them, a tree view whose column never gets narrower than its viewport,
 * and a splitter bar that relays the mouse as signals. BandPicture measures its picture once, when
 * it is built, and paintEvent uses those measured columns to choose how much of the picture to
 * draw.
 */
#include "widgets.h"

#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace qelm::viewerui {

QWidget* colourBox(const QColor& colour, QWidget* parent) {
    auto* box = new QWidget(parent);
    // Without auto-fill, the Window colour set below is never painted and the parent shows
    // through.
    box->setAutoFillBackground(true);
    QPalette colours = box->palette();
    colours.setColor(QPalette::Window, colour);
    box->setPalette(colours);
    return box;
}

PictureControl::PictureControl(const QString& file, bool stretched, QWidget* parent) : QLabel(parent) {
    const QPixmap picture(file);
    if (!picture.isNull())
        setPixmap(picture);
    setScaledContents(stretched);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void PictureControl::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged off the control and released outside it is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

namespace {

// Whether a column of the picture shows anything on the band's own ground (its last column).
bool marksColumn(const QImage& image, int x) {
    // Each row is judged against its own last pixel, so a ground that shades from top to bottom
    // stays ground. For example, (200,190,180) on (170,170,170) sums to 60, which is no mark.
    const int last = image.width() - 1;
    for (int y = 0; y < image.height(); ++y) {
        const QColor here(image.pixel(x, y));
        const QColor ground(image.pixel(last, y));
        if (qAbs(here.red() - ground.red()) + qAbs(here.green() - ground.green()) + qAbs(here.blue() - ground.blue()) >
            60)
            return true;
    }
    return false;
}

} // namespace

BandPicture::BandPicture(const QString& file, QWidget* parent) : QWidget(parent), m_picture(file) {
    const QImage image = m_picture.toImage();
    bool inEmblem = false;
    // Up to three blank columns join a mark to the emblem. With the emblem ending at 14, a mark at
    // 17 extends it, while one at 18 closes it for good. A picture with no marks leaves both ends
    // at 0.
    for (int x = 0; x < image.width(); ++x) {
        if (!marksColumn(image, x))
            continue;
        m_letteringEnd = x + 1;
        // The emblem ends at the first gap of a few columns after the first mark.
        if (m_emblemEnd == 0 || (inEmblem && x - m_emblemEnd < 4)) {
            inEmblem = true;
            m_emblemEnd = x + 1;
        } else {
            inEmblem = false;
        }
    }
}

void BandPicture::setCoveredRight(int pixels) {
    if (pixels == m_coveredRight)
        return;
    m_coveredRight = pixels;
    update();
}

void BandPicture::paintEvent(QPaintEvent*) {
    if (m_picture.isNull() || height() <= 0)
        return;
    QPainter painter(this);
    // A 400×50 picture in a 300×25 control gives scale 0.5 and drawn 200. Lettering ending at 380
    // maps to 190, which is past 300 less 120 covered, so drawn becomes (emblem end 60 + 3)×0.5,
    // rounded to 32.
    const qreal scale = qreal(height()) / m_picture.height();
    int drawn = qMin(width(), qRound(m_picture.width() * scale));
    // Words cut by the control over the right end read worse than none: the emblem alone then.
    if (qRound(m_letteringEnd * scale) > width() - m_coveredRight)
        drawn = qMin(drawn, qRound((m_emblemEnd + 3) * scale));
    painter.drawPixmap(QRect(0, 0, drawn, height()), m_picture, QRect(0, 0, qRound(drawn / scale), m_picture.height()));
    if (drawn < width())
        painter.drawPixmap(QRect(drawn, 0, width() - drawn, height()), m_picture,
                           QRect(m_picture.width() - 1, 0, 1, m_picture.height()));
}

void BandPicture::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

CatalogTreeView::CatalogTreeView(QWidget* parent) : QTreeView(parent) {
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
}

void CatalogTreeView::resizeEvent(QResizeEvent* event) {
    // The base runs first so the viewport already has its new width. resizeSections then refits
    // the column to the new floor at once.
    QTreeView::resizeEvent(event);
    // The viewport (the pane less a vertical scroll bar) is the column's least width.
    header()->setMinimumSectionSize(viewport()->width());
    header()->resizeSections(QHeaderView::ResizeToContents);
}

SplitterBar::SplitterBar(const QColor& colour, QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
    setCursor(Qt::SplitHCursor);
}

void SplitterBar::mousePressEvent(QMouseEvent*) {
    emit mouseDown();
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking is not enabled, so moves arrive only while a button is held.
    emit mouseMove(qRound(event->position().x()));
}

void SplitterBar::mouseReleaseEvent(QMouseEvent*) {
    emit mouseUp();
}

} // namespace qelm::viewerui
