/*
 * Builds the small topmost notice shown while setup installs its dependencies. The constructor
 * styles the label and calls Form_Load, which sizes the dialog from the message's width, centres
 * it on the primary screen and sets the hourglass pointer. Closing the dialog runs Form_Unload,
 * which undoes the topmost state and the pointer.
 */
#include <preloader/frmpreload.h>

#include <desktop/screen.h>

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <cmath>

namespace qelm::preloader {

frmPreLoad::frmPreLoad(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_lblMessage(new QLabel(this)) {
    setObjectName("frmPreLoad");
    m_lblMessage->setObjectName("lblMessage");
    m_lblMessage->setAlignment(Qt::AlignCenter);
    m_lblMessage->setAutoFillBackground(false);
    m_lblMessage->setForegroundRole(QPalette::WindowText);
    setBackgroundRole(QPalette::Window);
    Form_Load();
}

QString frmPreLoad::messageText() {
    return QStringLiteral("Sr. usuário(a) o sistema esta verificando as dependencias ") +
           QStringLiteral("para a execução deste programa");
}

void frmPreLoad::Form_Load() {
    m_lblMessage->setText(messageText());
    // The text's pixel width is turned into twips so the margin, kept in twips, can be added; the
    // sum is rounded back to pixels, while the height is divided without rounding.
    const int textTwips = QFontMetrics(font()).horizontalAdvance(messageText()) * kTwipsPerPixel;
    const int width =
        static_cast<int>(std::lround(static_cast<double>(textTwips + kWidthMarginTwips) / kTwipsPerPixel));
    const int innerHeight = kInnerHeightTwips / kTwipsPerPixel;
    setFixedSize(width, innerHeight);
    desktop::setMousePointer(desktop::MousePointer::Hourglass);
    centreOnScreen();
    desktop::setTopmost(this, true);
    // The label as wide as the form, in the middle of its inner area.
    const int labelHeight = QFontMetrics(font()).height();
    // After setFixedSize, this->width() equals width, so the x offset is zero and only the
    // vertical offset centres the label.
    m_lblMessage->setGeometry((this->width() - width) / 2, (innerHeight - labelHeight) / 2, width, labelHeight);
    update();
}

void frmPreLoad::Form_Unload() {
    desktop::setTopmost(this, false);
    desktop::setMousePointer(desktop::MousePointer::Default);
}

// Form_Unload runs before the base handling, so each close event restores the pointer and the
// topmost state.
void frmPreLoad::closeEvent(QCloseEvent* event) {
    Form_Unload();
    QDialog::closeEvent(event);
}

// Without a primary screen the dialog keeps its position.
void frmPreLoad::centreOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

} // namespace qelm::preloader
