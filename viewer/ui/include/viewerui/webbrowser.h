#pragma once

#include <viewerui/browserhistory.h>
#include <viewerui/webpage.h>

#include <viewer/navigator.h>

#include <QWebEngineView>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qelm::viewer {
class NavigationHandlers;
}

namespace qelm::viewerui {

// The control `webBrowser`: Navigate, GoBack, GoForward for the viewer's
// handlers, and the two navigation events raised into them. A Navigate called
// inside an event supersedes the navigation under way; the load itself starts
// once the event has returned (WebEngine must not be re-entered from it) and
// the load under way has ended.
//
// The history is the browser's own (BrowserHistory): a step for each page the
// user was shown, with the bytes of a generated page as they were. Back and
// Forward load the step's address again, after its page file got its bytes
// back; they land on a step at once, however fast they come.
class WebBrowser final : public QWebEngineView, public viewer::Navigator {
    Q_OBJECT
public:
    WebBrowser(QWebEngineProfile* profile, QWidget* parent = nullptr);
    ~WebBrowser() override;

    // The handlers the two events are raised into (none until the catalogue is open).
    void setHandlers(viewer::NavigationHandlers* handlers) { m_handlers = handlers; }
    // What the window shows with each page (the tree node selected), kept with
    // each step and handed back by viewStateRestored when the step is shown again.
    void setViewState(std::function<QString()> viewState) { m_viewState = std::move(viewState); }
    // What the reader clicked to open the page being asked for (the tree node's
    // text), for the page that says a document is missing.
    void setShownName(std::function<QString()> shownName) { m_shownName = std::move(shownName); }

    void Navigate(const std::string& url) override;
    // Move in the history; with nowhere to go nothing happens.
    void GoBack() override { historyMove(-1); }
    void GoForward() override { historyMove(1); }
    bool canGoBack() const { return m_history.peek(-1) != nullptr; }
    bool canGoForward() const { return m_history.peek(1) != nullptr; }

    WebPage* webPage() const { return m_page; }
    // The address of the page shown, as the handlers read it.
    QString address() const;
    // True while the page shown is a PDF document in the browser's PDF viewer.
    bool showsPdfDocument() const;

    // Calls then once the page shown has reached the screen: a few frames of
    // the page after this call (for screenshots).
    void whenPainted(std::function<void()> then);

signals:
    // A handler failed; the text says why.
    void handlerFailed(const QString& message);
    // The events as raised, and each finished load (for the test hook).
    void beforeNavigate(const QString& url);
    void navigateComplete(const QString& url);
    void pageLoaded(const QString& url, bool ok);
    void pageFailed(const QString& url, const QString& error);
    // A step of the history is shown again; viewState is what setViewState gave for it.
    void viewStateRestored(const QString& viewState);
    // The history changed: whether there is a step to go back and forward to.
    void historyChanged(bool canGoBack, bool canGoForward);
    // Ctrl with the mouse wheel over a page: one zoom step in (1) or out (-1).
    void zoomAsked(int step);
    // The document at this address is missing: the page of ours that says so is shown.
    void missingDocumentShown(const QString& url);

private:
    class Events;

    // A load the browser is to start, or has started.
    struct Request {
        QUrl url;
        bool historyMove = false;
        QString pageFile;   // a generated page's file
        QByteArray content; // its bytes when it was asked for
        QPoint position;    // for a history move: where its page was left scrolled
        QString shownName;  // what the reader clicked to ask for it
    };

    bool raiseBeforeNavigate(const QString& url, bool mainFrame);
    void raiseNavigateComplete(const QString& url);
    void onLoadingChanged(const QWebEngineLoadingInfo& loading);
    void recordStep(const QUrl& url);
    void placePage(const Request& shown);
    bool showMissingDocument(const QUrl& url);
    bool zoomByWheel(QEvent* event);
    void announceHistory();
    void startNext();
    void historyMove(int step);
    void runHandler(const std::function<void()>& handler);
    bool eventFilter(QObject* watched, QEvent* event) override;

    WebPage* m_page = nullptr;
    std::unique_ptr<Events> m_events;
    viewer::NavigationHandlers* m_handlers = nullptr;
    std::function<QString()> m_viewState;
    std::function<QString()> m_shownName;
    BrowserHistory m_history;
    std::vector<std::function<void()>> m_painted;
    std::optional<Request> m_next; // asked for, until its load starts
    Request m_loading;             // the load under way (or the last one)
    bool m_navigated = false;      // a Navigate happened inside the current event
    // From a load's start to its end. Not the page's isLoading(), which a PDF
    // document keeps true while its viewer loads, long after the load has ended.
    bool m_loadUnderWay = false;
    // The page of ours for a missing document is being put in place.
    bool m_showingMissing = false;
    int m_wheelZoom = 0; // wheel turns of less than a notch, added up
};

} // namespace qelm::viewerui
