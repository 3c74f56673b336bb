#pragma once

#include <QPoint>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

namespace qelm::viewerui {

// The embedded browser's page. Its one job is routing: every navigation is
// reported as BeforeNavigate2 before it starts (acceptNavigationRequest) and as
// NavigateComplete2 once the address has changed (urlChanged, which Chromium
// raises for an address naming no file too) or, when a load shows the address
// already shown, once it has ended; history moves are handed to the browser,
// which keeps the history itself; the page's alert() and confirm() and the home
// page's links into the tree are handed on as well.
class WebPage final : public QWebEnginePage {
    Q_OBJECT
public:
    class Events {
    public:
        // True when the handler has sent the browser elsewhere: its navigation
        // supersedes this one, which is then not carried out.
        virtual bool BeforeNavigate2(const QString& url, bool mainFrame) = 0;
        virtual void NavigateComplete2(const QString& url) = 0;
        // Back (-1) or Forward (1) asked for by the page's own menu, keys or script.
        virtual void historyMove(int step) = 0;

    protected:
        ~Events() = default;
    };

    // How the page's alert() and confirm() are answered (they wait for it).
    class Dialogs {
    public:
        virtual void alert(const QString& message) = 0;
        virtual bool confirm(const QString& message) = 0;

    protected:
        ~Dialogs() = default;
    };

    WebPage(QWebEngineProfile* profile, QObject* parent);

    void setEvents(Events* events) { m_events = events; }
    void setDialogs(Dialogs* dialogs) { m_dialogs = dialogs; }

    // The address as the handlers read it: "file:///folder/page.html?query#fragment"
    // with the form encoding of the query kept as the browser sent it, and
    // without the open parameters the browser adds to a PDF document.
    static QString addressText(const QUrl& url);

    void triggerAction(WebAction action, bool checked = false) override;

signals:
    // A message the page wrote to its console.
    void consoleMessage(const QString& message);
    // The reader scrolled the page shown to this place (in the page's own pixels).
    void scrolled(const QPoint& position);
    // A link of the form "arvore:PART" was followed (see treePartOfLink).
    void treePartRequested(const QString& part);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // Links that ask for a new window open in this one.
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;

private:
    void raiseNavigateComplete(const QUrl& url);

    Events* m_events = nullptr;
    Dialogs* m_dialogs = nullptr;
    bool m_completeRaised = true; // NavigateComplete2 was raised for the load under way
};

} // namespace qelm::viewerui
