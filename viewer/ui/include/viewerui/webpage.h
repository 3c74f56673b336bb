#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>

namespace qelm::viewerui {

// The embedded browser's page. Its one job is routing: every navigation is
// reported as BeforeNavigate2 before it starts (acceptNavigationRequest) and as
// NavigateComplete2 once the address has changed (urlChanged, which Chromium
// raises for an address naming no file too); history moves are handed to the
// browser, which walks its history itself.
class WebPage final : public QWebEnginePage {
    Q_OBJECT
public:
    class Events {
    public:
        // True when the handler has sent the browser elsewhere: its navigation
        // supersedes this one, which is then not carried out. historyMove: the
        // navigation goes to an entry of the history.
        virtual bool BeforeNavigate2(const QString& url, bool mainFrame, bool historyMove) = 0;
        virtual void NavigateComplete2(const QString& url) = 0;
        // Back or Forward asked for by the page's own menu or keys.
        virtual void historyMove(int step) = 0;

    protected:
        ~Events() = default;
    };

    WebPage(QWebEngineProfile* profile, QObject* parent);

    void setEvents(Events* events) { m_events = events; }

    // The address as the handlers read it: "file:///folder/page.html?query#fragment"
    // with the form encoding of the query kept as the browser sent it.
    static QString addressText(const QUrl& url);

    void triggerAction(WebAction action, bool checked = false) override;

signals:
    // A message the page wrote to its console.
    void consoleMessage(const QString& message);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // Links that ask for a new window open in this one.
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    Events* m_events = nullptr;
};

} // namespace qelm::viewerui
