#pragma once

#include <QWebEnginePage>

namespace qelm::viewerui {

// The movie's page: picks fscommand calls out of the console messages (see
// resources/fscommand.js) and keeps the movie in place: links do not lead away.
class MoviePage final : public QWebEnginePage {
    Q_OBJECT
public:
    MoviePage(QWebEngineProfile* profile, QObject* parent);

    // A console message's fscommand call; false for any other message.
    static bool parseCommand(const QString& message, QString& command, QString& args);

signals:
    void fscommand(const QString& command, const QString& args);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

} // namespace qelm::viewerui
