#include <viewerui/webpage.h>
#include <viewerui/webprofile.h>

namespace qelm::viewerui {

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    applyViewerSettings(settings());
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (m_events && !url.isEmpty())
            m_events->NavigateComplete2(addressText(url));
    });
}

QString WebPage::addressText(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

void WebPage::triggerAction(WebAction action, bool checked) {
    if (m_events && (action == Back || action == Forward)) {
        m_events->historyMove(action == Back ? -1 : 1);
        return;
    }
    QWebEnginePage::triggerAction(action, checked);
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!m_events)
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    return !m_events->BeforeNavigate2(addressText(url), isMainFrame, type == NavigationTypeBackForward);
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) {
    emit consoleMessage(message);
}

QWebEnginePage* WebPage::createWindow(WebWindowType) {
    return this;
}

} // namespace qelm::viewerui
