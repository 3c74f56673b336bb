#include <viewerui/webbrowser.h>

#include <viewer/navigationhandlers.h>
#include <viewer/pagefile.h>

#include <QChildEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>

#include <exception>

namespace qelm::viewerui {

namespace {

const QString kPaintedMarker = QStringLiteral("\u0001painted\u0001");

QUrl urlOf(const std::string& address) {
    const QString text = QString::fromStdString(address);
    if (text.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(text);
    return QUrl(text);
}

bool isPageFile(const QUrl& url) {
    if (!url.isLocalFile())
        return false;
    const QString name = QFileInfo(url.toLocalFile()).fileName();
    return name == QLatin1String(viewer::kPriceTableFile) || name == QLatin1String(viewer::kMaterialsFile) ||
           name == QLatin1String(viewer::kSearchFile);
}

} // namespace

class WebBrowser::Events final : public WebPage::Events {
public:
    explicit Events(WebBrowser& browser) : m_browser(browser) {}
    bool BeforeNavigate2(const QString& url, bool mainFrame, bool historyMove) override {
        return m_browser.raiseBeforeNavigate(url, mainFrame, historyMove);
    }
    void NavigateComplete2(const QString& url) override { m_browser.raiseNavigateComplete(url); }
    void historyMove(int step) override { m_browser.historyMove(step); }

private:
    WebBrowser& m_browser;
};

WebBrowser::WebBrowser(QWebEngineProfile* profile, QWidget* parent)
    : QWebEngineView(parent), m_page(new WebPage(profile, this)), m_events(std::make_unique<Events>(*this)) {
    m_page->setEvents(m_events.get());
    setPage(m_page);
    // Per navigation: loadFinished comes once for loads that overlap, as when
    // a handler's page supersedes the address that led to it.
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& loading) {
        if (loading.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        const bool ok = loading.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
        const QString address = WebPage::addressText(loading.url());
        // A superseded navigation that finishes late is no longer the page shown.
        if (loading.url() == m_page->url()) {
            if (ok && !m_loadIsHistoryMove)
                m_snapshots.committed(history()->currentItemIndex(), address);
            m_loadIsHistoryMove = false;
        }
        emit pageLoaded(address, ok);
        if (!ok)
            emit pageFailed(address, loading.errorString());
        startNext();
    });
    connect(m_page, &WebPage::consoleMessage, this, [this](const QString& message) {
        if (message != kPaintedMarker || m_painted.empty())
            return;
        std::function<void()> then = std::move(m_painted.front());
        m_painted.erase(m_painted.begin());
        then();
    });
    // The mouse's back and forward buttons reach the view's render widget.
    installEventFilter(this);
}

WebBrowser::~WebBrowser() {
    m_page->setEvents(nullptr);
}

void WebBrowser::Navigate(const std::string& url) {
    QUrl target = urlOf(url);
    m_navigated = true;
    if (isPageFile(target)) {
        // Chromium turns a navigation to the address shown into a reload of its
        // history entry; a page file written anew is a new page, so it gets an
        // address of its own: an empty query, which no handler reads.
        if (target == m_page->url())
            target.setQuery(QStringLiteral(""));
        m_snapshots.expect(WebPage::addressText(target), target.toLocalFile());
    }
    m_next = target;
    startNext();
}

// Loads one at a time: WebEngine reports a single end for loads that overlap
// (a handler's page following the address that led to it), and the address
// reported with it may be the wrong one. The load starts once the event that
// asked for it has returned and the browser has finished the load under way.
void WebBrowser::startNext() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_next.isEmpty() || m_page->isLoading())
                return;
            const QUrl target = m_next;
            m_next.clear();
            m_page->load(target);
        },
        Qt::QueuedConnection);
}

void WebBrowser::whenPainted(std::function<void()> then) {
    m_painted.push_back(std::move(then));
    // The third frame after this one: the first two have been drawn by then.
    m_page->runJavaScript(QStringLiteral("requestAnimationFrame(() => requestAnimationFrame(() =>"
                                         " requestAnimationFrame(() => console.log('%1'))));")
                              .arg(kPaintedMarker));
}

void WebBrowser::historyMove(int step) {
    QWebEngineHistory* entries = history();
    std::vector<std::string> addresses;
    for (int i = 0; i < entries->count(); ++i)
        addresses.push_back(WebPage::addressText(entries->itemAt(i).url()).toStdString());
    const int target = historyTarget(addresses, entries->currentItemIndex(), step);
    if (target < 0)
        return;
    m_snapshots.restore(target, QString::fromStdString(addresses[target]));
    entries->goToItem(entries->itemAt(target));
}

bool WebBrowser::raiseBeforeNavigate(const QString& url, bool mainFrame, bool historyMove) {
    emit beforeNavigate(url);
    if (mainFrame)
        m_loadIsHistoryMove = historyMove;
    m_navigated = false;
    if (m_handlers)
        runHandler([&] { m_handlers->BeforeNavigate2(url.toStdString()); });
    const bool superseded = m_navigated;
    m_navigated = false;
    return superseded;
}

void WebBrowser::raiseNavigateComplete(const QString& url) {
    emit navigateComplete(url);
    if (m_handlers)
        runHandler([&] { m_handlers->NavigateComplete2(url.toStdString()); });
}

void WebBrowser::runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        emit handlerFailed(QString::fromStdString(error.what()));
    }
}

bool WebBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::ChildAdded) {
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            child->installEventFilter(this);
    } else if (event->type() == QEvent::MouseButtonPress) {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            historyMove(button == Qt::BackButton ? -1 : 1);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton)
            return true;
    }
    return QWebEngineView::eventFilter(watched, event);
}

} // namespace qelm::viewerui
