#include "widgets.h"

#include <QMouseEvent>
#include <QPainter>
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

BandPicture::BandPicture(const QString& file, QWidget* parent) : QWidget(parent), m_picture(file) {}

void BandPicture::paintEvent(QPaintEvent*) {
    if (m_picture.isNull() || height() <= 0)
        return;
    QPainter painter(this);
    const qreal scale = qreal(height()) / m_picture.height();
    const int drawn = qMin(width(), qRound(m_picture.width() * scale));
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
