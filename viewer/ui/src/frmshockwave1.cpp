/*
 * Two frameless tool windows, each hosting a MoviePlayer. frmShockwave1 plays the opening movie
 * and passes its FSCommand signals on. frmWait shows a preload movie and is kept on top from load
 * until unload. Sizes are given in twips and converted to pixels. Each window is fixed at its size
 * and centred on the primary screen when built, and load sets the movie file from the application
 * path.
 */
#include "supportcalls.h"
#include "widgets.h"

#include <viewerui/frmshockwave1.h>
#include <viewerui/movieplayer.h>
#include <viewerui/twiplayout.h>

#include <QGuiApplication>
#include <QScreen>

namespace qelm::viewerui {

namespace {

// Borderless, out of the task bar.
constexpr Qt::WindowFlags kFrameFlags = Qt::Tool | Qt::FramelessWindowHint;

void setBackground(QWidget* window, const QColor& colour) {
    window->setAutoFillBackground(true);
    QPalette colours = window->palette();
    colours.setColor(QPalette::Window, colour);
    window->setPalette(colours);
}

void centre(QWidget* window, int width, int height) {
    window->setFixedSize(width, height);
    // With no primary screen, the window keeps its position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->geometry().center() - QPoint(width / 2, height / 2));
}

QString moviePath(const std::string& appPath, const char* name) {
    // This is plain concatenation, so appPath needs its own trailing separator.
    return QString::fromStdString(appPath + name);
}

} // namespace

frmShockwave1::frmShockwave1(QWebEngineProfile* profile, const std::string& cAppPath)
    : QWidget(nullptr, kFrameFlags), m_appPath(cAppPath), m_movie(new MoviePlayer(profile, bgr(0x00800000), this)) {
    setWindowTitle(QStringLiteral("Talvora"));
    setBackground(this, bgr(0x00800000));
    centre(this, twipsToPixels(11400), twipsToPixels(6435));
    m_movie->setGeometry(0, 0, twipsToPixels(11400), twipsToPixels(6435));
    connect(m_movie, &MoviePlayer::FSCommand, this, &frmShockwave1::FSCommand);
}

void frmShockwave1::load() {
    m_movie->setMovie(moviePath(m_appPath, "orvetvb.swf"));
}

frmWait::frmWait(QWebEngineProfile* profile, const std::string& cAppPath)
    : QWidget(nullptr, kFrameFlags), m_appPath(cAppPath), m_movie(new MoviePlayer(profile, bgr(0x00643200), this)) {
    setWindowTitle(QStringLiteral("Talvora"));
    setBackground(this, bgr(0x00643200));
    centre(this, twipsToPixels(5895), twipsToPixels(1050));
    m_movie->setGeometry(0, 0, twipsToPixels(5895), twipsToPixels(1095));
}

void frmWait::load() {
    // The window is kept on top while it waits, and unload lifts this before closing.
    FormOnTop(this, true);
    m_movie->setMovie(moviePath(m_appPath, "flash/preload.swf"));
}

void frmWait::unload() {
    FormOnTop(this, false);
    close();
}

} // namespace qelm::viewerui
