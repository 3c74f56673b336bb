#include <viewerui/documentaddress.h>
#include <viewerui/failuremessage.h>
#include <viewerui/missingdocument.h>
#include <viewerui/webbrowser.h>

#include <viewer/fulltextsearch.h>
#include <viewer/navigationhandlers.h>
#include <viewer/pagefile.h>

#include <QChildEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWheelEvent>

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
           name == QLatin1String(viewer::kSearchFile) || name == QLatin1String(viewer::kFullTextFile);
}

} // namespace

class WebBrowser::Events final : public WebPage::Events {
public:
    explicit Events(WebBrowser& browser) : m_browser(browser) {}
    bool BeforeNavigate2(const QString& url, bool mainFrame) override {
        return m_browser.raiseBeforeNavigate(url, mainFrame);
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
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebBrowser::onLoadingChanged);
    connect(m_page, &WebPage::consoleMessage, this, [this](const QString& message) {
        if (message != kPaintedMarker || m_painted.empty())
            return;
        std::function<void()> then = std::move(m_painted.front());
        m_painted.erase(m_painted.begin());
        then();
    });
    // Only while the page shown is the current step's: not the page being left
    // for another, nor one being loaded.
    connect(m_page, &WebPage::scrolled, this, [this](const QPoint& position) {
        const HistoryStep* current = m_history.current();
        if (!m_loadUnderWay && !m_showingMissing && current && current->address == address())
            m_history.keepPosition(position);
    });
    // The mouse's back and forward buttons, and its wheel, reach the view's render widget.
    installEventFilter(this);
}

WebBrowser::~WebBrowser() {
    m_page->setEvents(nullptr);
}

QString WebBrowser::address() const {
    return WebPage::addressText(m_page->url());
}

bool WebBrowser::showsPdfDocument() const {
    return isPdfDocument(m_page->url());
}

void WebBrowser::Navigate(const std::string& url) {
    Request request;
    request.url = urlOf(url);
    m_navigated = true;
    if (m_shownName)
        request.shownName = m_shownName();
    // Read now, right after its generator wrote it: the bytes this step shows.
    if (isPageFile(request.url)) {
        request.pageFile = request.url.toLocalFile();
        request.content = readPageFile(request.pageFile);
    }
    m_next = std::move(request);
    startNext();
}

// Loads one at a time: WebEngine reports a single end for loads that overlap
// (a handler's page following the address that led to it), and the address
// reported with it may be the wrong one. The load starts once the event that
// asked for it has returned and the browser has finished the load under way;
// a later request replaces one that has not started yet.
void WebBrowser::startNext() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_next || m_loadUnderWay)
                return;
            m_loading = std::move(*m_next);
            m_next.reset();
            m_loadUnderWay = true;
            m_page->load(withPdfOpenParameters(m_loading.url));
        },
        Qt::QueuedConnection);
}

void WebBrowser::onLoadingChanged(const QWebEngineLoadingInfo& loading) {
    if (m_showingMissing) {
        // The page of ours in place of a missing document: no step of its own
        // (the document's address is the step), no events for the handlers.
        if (loading.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        m_showingMissing = false;
        m_loadUnderWay = false;
        emit missingDocumentShown(WebPage::addressText(m_loading.url));
        startNext();
        return;
    }
    const QUrl url = withoutPdfOpenParameters(loading.url());
    if (loading.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_loadUnderWay = true;
        // Not a load the browser started: a link or a form of the page.
        if (url != m_loading.url) {
            m_loading = Request();
            m_loading.url = url;
        }
        return;
    }
    m_loadUnderWay = false;
    const bool ok = loading.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
    const QString address = WebPage::addressText(loading.url());
    // A page is a step of the history when it is still shown as its load ends:
    // not superseded by a load that started after it, nor by one asked for
    // meanwhile, and not a step already there (Back and Forward).
    const bool shown = loading.url() == m_page->url() && loading.status() != QWebEngineLoadingInfo::LoadStoppedStatus;
    if (shown && !m_next && !m_loading.historyMove)
        recordStep(url);
    if (shown && !m_next && ok)
        placePage(m_loading);
    emit pageLoaded(address, ok);
    if (!ok)
        emit pageFailed(address, loading.errorString());
    if (!ok && shown && !m_next && showMissingDocument(url))
        return;
    startNext();
}

// A page shown anew starts at its top, whatever the page of the same address
// showed before; a step of the history comes back where the reader left it.
void WebBrowser::placePage(const Request& shown) {
    const QPoint at = shown.historyMove ? shown.position : QPoint();
    m_page->runJavaScript(QStringLiteral("window.scrollTo(%1, %2);").arg(at.x()).arg(at.y()),
                          QWebEngineScript::ApplicationWorld);
}

// A document the browser could not load because its file is not there (the
// CD is out of the drive): a page of ours says so, under the document's own
// address, so that Voltar, Avançar and the tree treat it as the document.
bool WebBrowser::showMissingDocument(const QUrl& url) {
    if (!url.isLocalFile() || QFileInfo::exists(url.toLocalFile()) ||
        isCodedAddress(withoutPdfPage(WebPage::addressText(url)).toStdString()))
        return false;
    m_showingMissing = true;
    m_loadUnderWay = true;
    m_page->setHtml(missingDocumentPage(m_loading.shownName, url.toLocalFile()), url);
    return true;
}

void WebBrowser::recordStep(const QUrl& url) {
    HistoryStep step;
    step.address = WebPage::addressText(url);
    // An address the handlers answer is not a step: the page they answer it with is.
    if (isCodedAddress(withoutPdfPage(step.address).toStdString()))
        return;
    if (isPageFile(url)) {
        step.pageFile = url.toLocalFile();
        const bool asked = m_loading.url == url && !m_loading.pageFile.isEmpty();
        step.content = asked ? m_loading.content : readPageFile(step.pageFile);
    }
    if (m_viewState)
        step.viewState = m_viewState();
    if (m_loading.url == url)
        step.shownName = m_loading.shownName;
    m_history.add(std::move(step));
    announceHistory();
}

void WebBrowser::announceHistory() {
    emit historyChanged(canGoBack(), canGoForward());
}

void WebBrowser::historyMove(int step) {
    const HistoryStep* target = m_history.move(step);
    if (!target)
        return;
    // Should the file not be writable, the page shows what the file holds.
    restorePageFile(*target);
    Request request;
    request.url = QUrl(target->address);
    request.historyMove = true;
    request.position = target->position;
    request.shownName = target->shownName;
    m_next = std::move(request);
    emit viewStateRestored(target->viewState);
    announceHistory();
    startNext();
}

void WebBrowser::whenPainted(std::function<void()> then) {
    m_painted.push_back(std::move(then));
    // The third frame after this one: the first two have been drawn by then.
    m_page->runJavaScript(QStringLiteral("requestAnimationFrame(() => requestAnimationFrame(() =>"
                                         " requestAnimationFrame(() => console.log('%1'))));")
                              .arg(kPaintedMarker));
}

bool WebBrowser::raiseBeforeNavigate(const QString& url, bool) {
    if (m_showingMissing)
        return false;
    emit beforeNavigate(url);
    m_navigated = false;
    if (m_handlers)
        runHandler([&] { m_handlers->BeforeNavigate2(withoutPdfPage(url).toStdString()); });
    const bool superseded = m_navigated;
    m_navigated = false;
    return superseded;
}

void WebBrowser::raiseNavigateComplete(const QString& url) {
    if (m_showingMissing)
        return;
    emit navigateComplete(url);
    if (m_handlers)
        runHandler([&] { m_handlers->NavigateComplete2(withoutPdfPage(url).toStdString()); });
}

void WebBrowser::runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        emit handlerFailed(QString::fromStdString(readerMessage(error)));
    }
}

// Ctrl and the wheel over a page zoom it as the zoom keys do: the one zoom of
// the viewer, kept from page to page (the engine would zoom this page only).
// A PDF document is left to its own viewer's zoom.
bool WebBrowser::zoomByWheel(QEvent* event) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier) || showsPdfDocument())
        return false;
    constexpr int kNotch = 120;
    m_wheelZoom += wheel->angleDelta().y();
    for (; m_wheelZoom >= kNotch; m_wheelZoom -= kNotch)
        emit zoomAsked(1);
    for (; m_wheelZoom <= -kNotch; m_wheelZoom += kNotch)
        emit zoomAsked(-1);
    return true;
}

bool WebBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::ChildAdded) {
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            child->installEventFilter(this);
    } else if (event->type() == QEvent::Wheel && zoomByWheel(event)) {
        return true;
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
