#include "widgets.h"

#include <QMouseEvent>
#include <QPixmap>

namespace qelm::viewerui {

QWidget* colourBox(const QColor& colour, QWidget* parent) {
    auto* box = new QWidget(parent);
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
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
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
    emit mouseMove(qRound(event->position().x()));
}

void SplitterBar::mouseReleaseEvent(QMouseEvent*) {
    emit mouseUp();
}

} // namespace qelm::viewerui
