/*
 * Builds the viewer's page. It installs two scripts from the viewer's resources, run at document
 * creation in the application world on the main frame only. Engine callbacks go to m_events and
 * m_dialogs when they are set, and otherwise to QWebEnginePage's defaults. Console messages that
 * begin with a marker become scrolled or treePartRequested signals, and any other message goes out
 * as consoleMessage. The Back and Forward actions, and the engine's own back or forward
 * navigations, become historyMove calls, so the browser's history decides. NavigateComplete2 is
 * raised on a URL change or at the end of a load of the address already shown, and
 * m_completeRaised keeps one load from raising it twice.
 */
#include "viewerresources.h"

#include <viewerui/documentaddress.h>
#include <viewerui/webpage.h>
#include <viewerui/webprofile.h>

#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace qelm::viewerui {

namespace {

// Prefixes of console messages that javaScriptConsoleMessage consumes itself instead of passing
// them on.
const QString kTreeLinkMarker = QStringLiteral("\u0001arvore\u0001");
const QString kPositionMarker = QStringLiteral("\u0001posicao\u0001");

// The home page's tree links, caught before they become a navigation.
QWebEngineScript treeLinkScript() {
    QWebEngineScript script;
    script.setName(QStringLiteral("treelinks"));
    // When treelinks.js is absent from the resources, the source is empty.
    script.setSourceCode(viewerResourceText(QStringLiteral("treelinks.js")));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

// Where the reader scrolled each page to (pageposition.js).
QWebEngineScript pagePositionScript() {
    QWebEngineScript script;
    script.setName(QStringLiteral("pageposition"));
    script.setSourceCode(viewerResourceText(QStringLiteral("pageposition.js")));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    applyViewerSettings(settings());
    scripts().insert(treeLinkScript());
    scripts().insert(pagePositionScript());
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        // An empty URL is not a navigation, so no completion is raised for it.
        if (!url.isEmpty())
            raiseNavigateComplete(url);
    });
    // A load of the address already shown (a page file written anew) changes no
    // address; its navigation has still completed when the load ends.
    connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& loading) {
        switch (loading.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            // Cleared at each start so that the end of this load can tell whether urlChanged
            // already raised completion.
            m_completeRaised = false;
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // Reloading the shown address fires no urlChanged, so the flag stays false and
            // completion is raised here once; a load whose URL is no longer the page's raises
            // nothing.
            if (!m_completeRaised && loading.url() == url())
                raiseNavigateComplete(loading.url());
            break;
        // A stopped load raises no completion.
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            break;
        }
    });
}

void WebPage::raiseNavigateComplete(const QUrl& url) {
    m_completeRaised = true;
    if (m_events)
        m_events->NavigateComplete2(addressText(url));
}

QString WebPage::addressText(const QUrl& url) {
    return withoutPdfOpenParameters(url).toString(QUrl::FullyEncoded);
}

void WebPage::triggerAction(WebAction action, bool checked) {
    // Without m_events, Back and Forward fall through to the engine's own history.
    if (m_events && (action == Back || action == Forward)) {
        m_events->historyMove(action == Back ? -1 : 1);
        return;
    }
    QWebEnginePage::triggerAction(action, checked);
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // A tree link that got this far (its click was not caught): routed all the same.
    if (const QString part = treePartOfLink(url); !part.isEmpty()) {
        // The navigation is refused, and the link goes to the tree instead.
        emit treePartRequested(part);
        return false;
    }
    if (!m_events)
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    // The browser keeps the history itself; a move of the engine's own (a
    // page's script) becomes a move in it.
    if (type == NavigationTypeBackForward && isMainFrame) {
        // The engine's history is used only to tell the direction; a URL that matches neither
        // neighbour is refused all the same.
        if (history()->canGoBack() && history()->backItem().url() == url)
            m_events->historyMove(-1);
        else if (history()->canGoForward() && history()->forwardItem().url() == url)
            m_events->historyMove(1);
        return false;
    }
    // The handlers' true means the navigation was taken over, so the engine's load is refused.
    return !m_events->BeforeNavigate2(addressText(url), isMainFrame);
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) {
    if (message.startsWith(kPositionMarker)) {
        // A marker followed by "120,340" gives QPoint(120, 340); a message without exactly two
        // parts is dropped, and a part that is not a number reads as 0.
        const QStringList xy = message.mid(kPositionMarker.size()).split(QLatin1Char(','));
        if (xy.size() == 2)
            emit scrolled(QPoint(xy[0].toInt(), xy[1].toInt()));
        return;
    }
    if (message.startsWith(kTreeLinkMarker)) {
        // The text after the marker is read as a link; a link with no tree part is ignored and is
        // not forwarded either.
        if (const QString part = treePartOfLink(QUrl(message.mid(kTreeLinkMarker.size()))); !part.isEmpty())
            emit treePartRequested(part);
        return;
    }
    emit consoleMessage(message);
}

void WebPage::javaScriptAlert(const QUrl& securityOrigin, const QString& message) {
    // Without m_dialogs, the engine's own alert is shown.
    if (!m_dialogs)
        return QWebEnginePage::javaScriptAlert(securityOrigin, message);
    m_dialogs->alert(message);
}

bool WebPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& message) {
    if (!m_dialogs)
        return QWebEnginePage::javaScriptConfirm(securityOrigin, message);
    return m_dialogs->confirm(message);
}

QWebEnginePage* WebPage::createWindow(WebWindowType) {
    // A page's request for a new window opens in this same page.
    return this;
}

} // namespace qelm::viewerui
