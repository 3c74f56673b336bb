// The main window's two kinds: borderless over the whole screen (the
// catalogue's own look, and the default), or a normal window with a title
// bar that can sit beside another program's. F11 switches between them; the
// kind and the normal window's place are kept for the next run.

#include "viewersettings.h"

#include <viewerui/frmshockwave2.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace qelm::viewerui {

namespace {

// Room kept around a normal window for the frame the window manager draws (title bar and borders).
constexpr int kFrameRoomX = 40;
constexpr int kFrameRoomY = 60;

// The window as designed (1024 x 768), on a smaller screen as much of it as fits with its frame, centred.
QRect firstNormalPlace(const QRect& screen) {
    const QSize size(qMin(1024, screen.width() - kFrameRoomX), qMin(768, screen.height() - kFrameRoomY));
    QRect place(QPoint(0, 0), size);
    place.moveCenter(screen.center());
    return place;
}

} // namespace

void frmShockwave2::showModalMaximized() {
    setWindowModality(Qt::ApplicationModal);
    showAs(ViewerSettings().normalWindow());
}

void frmShockwave2::switchWindowKind() {
    if (m_normalWindow)
        ViewerSettings().setNormalGeometry(saveGeometry());
    ViewerSettings().setNormalWindow(!m_normalWindow);
    showAs(!m_normalWindow);
}

void frmShockwave2::showAs(bool normalWindow) {
    m_normalWindow = normalWindow;
    // Changing the flags hides the window; it is shown again below.
    setWindowFlags(normalWindow ? Qt::Window : Qt::Tool | Qt::FramelessWindowHint);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (normalWindow) {
        const QByteArray kept = ViewerSettings().normalGeometry();
        if ((kept.isEmpty() || !restoreGeometry(kept)) && screen)
            setGeometry(firstNormalPlace(screen->availableGeometry()));
        showNormal();
    } else {
        // With no window manager to maximise it, the window takes the screen itself.
        if (screen)
            setGeometry(screen->availableGeometry());
        showMaximized();
    }
    raise();
    activateWindow();
    emit windowKindChanged(normalWindow);
}

void frmShockwave2::keepNormalGeometrySoon() {
    if (!m_normalWindow || !isVisible())
        return;
    if (!m_geometryTimer) {
        m_geometryTimer = new QTimer(this);
        m_geometryTimer->setSingleShot(true);
        m_geometryTimer->setInterval(500);
        connect(m_geometryTimer, &QTimer::timeout, this, [this] {
            if (m_normalWindow && isVisible())
                ViewerSettings().setNormalGeometry(saveGeometry());
        });
    }
    m_geometryTimer->start();
}

void frmShockwave2::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    keepNormalGeometrySoon();
}

} // namespace qelm::viewerui
