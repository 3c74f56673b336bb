#include <desktop/screen.h>

#include "attended.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include <cstdio>

namespace qelm::desktop {

namespace {

bool hasGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void beep() {
    if (canShowWindows()) {
        QApplication::beep();
        return;
    }
    std::fputs("\a", stderr);
    std::fflush(stderr);
}

void setMousePointer(MousePointer pointer) {
    // Without an application there is no window for a pointer to stand over.
    if (!hasGuiApplication())
        return;
    if (pointer == MousePointer::Hourglass) {
        // One pointer for the whole screen, as a setting, not a stack.
        if (QGuiApplication::overrideCursor())
            QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        return;
    }
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void setTopmost(QWidget* window, bool topmost) {
    if (!window)
        return;
    window = window->window();
    const bool visible = window->isVisible();
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost) {
        if (visible) {
            window->raise();
            window->activateWindow();
        }
        return;
    }
    // Changing the flags hides the window and may let it be placed anew: put
    // back what it had. A window not yet placed stays free to be centred.
    const QPoint position = window->pos();
    const QSize size = window->size();
    const bool moved = window->testAttribute(Qt::WA_Moved);
    const bool resized = window->testAttribute(Qt::WA_Resized);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (visible || moved)
        window->move(position);
    if (visible || resized)
        window->resize(size);
    if (visible) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

} // namespace qelm::desktop
