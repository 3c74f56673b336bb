/*
 * Builds and sizes the wait window from design sizes in twips, each turned into pixels by rounding
 * twips / 15. load puts lblMsg on the label and widens label and window to the text's width plus a
 * margin. It then turns on the hourglass and the topmost state and centres the label in the window
 * and the window on its screen. unload empties lblMsg and reverses the pointer and the topmost
 * state.
 */
#include "frmsplash.h"

#include <desktop/screen.h>

#include <QFontMetrics>
#include <QLabel>
#include <QScreen>

#include <cmath>

namespace qelm::halvik {

namespace {

int pixels(double twips) {
    return static_cast<int>(std::lround(twips / frmSplash::kTwipsPerPixel));
}

} // namespace

frmSplash::frmSplash() : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint), m_lblMessage(new QLabel(this)) {
    setObjectName("frmSplash");
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(pixels(kInnerWidthTwips), pixels(kInnerHeightTwips));
    m_lblMessage->setObjectName("lblMessage");
    m_lblMessage->setAlignment(Qt::AlignCenter);
    m_lblMessage->setAutoFillBackground(false); // transparent over the window's colour
    m_lblMessage->setGeometry(0, pixels(kLabelTopTwips), width(), pixels(kLabelHeightTwips));
}

void frmSplash::load() {
    m_lblMessage->setText(lblMsg);
    // Example: a text 200 pixels wide is 3000 twips; plus the 750 margin gives 3750, and 3750 / 15
    // is a window 250 pixels wide.
    const double textTwips = fontMetrics().horizontalAdvance(lblMsg) * double(kTwipsPerPixel);
    const int width = pixels(std::round(textTwips + kMarginTwips));
    m_lblMessage->resize(width, m_lblMessage->height());
    setFixedWidth(width);
    desktop::setMousePointer(desktop::MousePointer::Hourglass);
    desktop::setTopmost(this, true);
    m_lblMessage->move((this->width() - m_lblMessage->width()) / 2, (height() - m_lblMessage->height()) / 2);
    centreOnScreen();
}

void frmSplash::unload() {
    lblMsg.clear();
    desktop::setTopmost(this, false);
    desktop::setMousePointer(desktop::MousePointer::Default);
}

void frmSplash::setMessage(const QString& message) {
    lblMsg = message;
    m_lblMessage->setText(message);
}

void frmSplash::centreOnScreen() {
    // Without a screen nothing moves and the window keeps its place.
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

} // namespace qelm::halvik
