#pragma once

#include <viewerui/browserhistory.h>
#include <viewerui/webpage.h>

#include <viewer/navigator.h>

#include <QWebEngineView>

#include <functional>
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
class WebBrowser final : public QWebEngineView, public viewer::Navigator {
    Q_OBJECT
public:
    WebBrowser(QWebEngineProfile* profile, QWidget* parent = nullptr);
    ~WebBrowser() override;

    // The handlers the two events are raised into (none until the catalogue is open).
    void setHandlers(viewer::NavigationHandlers* handlers) { m_handlers = handlers; }

    void Navigate(const std::string& url) override;
    // Move in the history; with nowhere to go nothing happens.
    void GoBack() override { historyMove(-1); }
    void GoForward() override { historyMove(1); }

    WebPage* webPage() const { return m_page; }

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

private:
    class Events;

    bool raiseBeforeNavigate(const QString& url, bool mainFrame, bool historyMove);
    void raiseNavigateComplete(const QString& url);
    void startNext();
    void historyMove(int step);
    void runHandler(const std::function<void()>& handler);
    bool eventFilter(QObject* watched, QEvent* event) override;

    WebPage* m_page = nullptr;
    std::unique_ptr<Events> m_events;
    viewer::NavigationHandlers* m_handlers = nullptr;
    PageSnapshots m_snapshots;
    std::vector<std::function<void()>> m_painted;
    QUrl m_next;              // the address Navigate asked for, until its load starts
    bool m_navigated = false; // a Navigate happened inside the current event
    bool m_loadIsHistoryMove = false;
};

} // namespace qelm::viewerui
