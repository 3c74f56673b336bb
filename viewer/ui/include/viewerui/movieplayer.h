#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QWebEngineProfile;
class QWebEngineView;

namespace qelm::viewerui {

class MoviePage;

// The movie control `ShockwaveFlash1`: a movie is an HTML5 document read from
// its full path, whatever its extension, and shown in a small web view (a
// browser would offer a ".swf" address for download). The movie calls
// fscommand(command, args), which raises FSCommand.
class MoviePlayer final : public QWidget {
    Q_OBJECT
public:
    MoviePlayer(QWebEngineProfile* profile, const QColor& background, QWidget* parent = nullptr);

    // The property Movie: loads and plays the file. A missing file shows
    // nothing but the background.
    void setMovie(const QString& path);
    QString movie() const { return m_movie; }

    // A movie that is only clicked (the command bar) takes no keyboard focus.
    void setKeyboardFocus(bool takesFocus);

    // Runs a script in the movie (used by the test hook to press its buttons).
    void runJavaScript(const QString& script);
    // The same, with the script's result handed to result.
    void runJavaScript(const QString& script, const std::function<void(const QVariant&)>& result);

signals:
    void FSCommand(const QString& command, const QString& args);
    // The movie's document has been loaded (ok false when it could not be shown).
    void movieLoaded(bool ok);

private:
    QWebEngineView* m_view = nullptr;
    MoviePage* m_page = nullptr;
    QString m_movie;
};

} // namespace qelm::viewerui
