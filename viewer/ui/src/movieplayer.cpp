/*
 * Puts a MoviePage in a web view that fills the widget edge to edge. The given background colour
 * is painted both in the widget and behind the page, so no other colour shows before the movie
 * draws. The page's fscommand and loadFinished signals are forwarded as the player's FSCommand and
 * movieLoaded.
 */
#include "moviepage.h"

#include <viewerui/movieplayer.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace qelm::viewerui {

MoviePlayer::MoviePlayer(QWebEngineProfile* profile, const QColor& background, QWidget* parent)
    : QWidget(parent), m_view(new QWebEngineView(this)), m_page(new MoviePage(profile, this)) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, background);
    setPalette(colours);
    m_page->setBackgroundColor(background);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_page, &MoviePage::fscommand, this, &MoviePlayer::FSCommand);
    connect(m_page, &QWebEnginePage::loadFinished, this, &MoviePlayer::movieLoaded);
}

void MoviePlayer::setMovie(const QString& path) {
    m_movie = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file still replaces the page, with an empty one, so the previous movie
        // does not stay on screen; m_movie keeps the path either way.
        m_page->setHtml(QString());
        return;
    }
    // Relative names in the movie resolve against its own folder.
    const QUrl base = QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    m_page->setHtml(QString::fromUtf8(file.readAll()), base);
}

void MoviePlayer::setKeyboardFocus(bool takesFocus) {
    // The view and the player change together, so neither can take focus while the other is
    // refused it.
    m_view->setFocusPolicy(takesFocus ? Qt::StrongFocus : Qt::NoFocus);
    setFocusPolicy(takesFocus ? Qt::StrongFocus : Qt::NoFocus);
}

void MoviePlayer::runJavaScript(const QString& script) {
    m_page->runJavaScript(script);
}

void MoviePlayer::runJavaScript(const QString& script, const std::function<void(const QVariant&)>& result) {
    m_page->runJavaScript(script, result);
}

} // namespace qelm::viewerui
