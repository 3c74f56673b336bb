// The browser's context menu, in Portuguese: the engine's own menu speaks the
// engine's language, and its Back and Forward would walk the engine's history
// rather than the browser's.

#include <viewerui/browseractions.h>
#include <viewerui/webbrowser.h>

#include <QMenu>
#include <QWebEngineContextMenuRequest>

namespace qelm::viewerui {

namespace {

// The item triggers the engine's own action on the current page. Its enabled state comes from the
// caller.
void pageAction(QMenu& menu, WebBrowser* browser, const QString& text, QWebEnginePage::WebAction action, bool enabled) {
    QAction* item = menu.addAction(text, browser, [browser, action] { browser->page()->triggerAction(action); });
    item->setEnabled(enabled);
}

} // namespace

void BrowserActions::showContextMenu(const QPoint& at) {
    using Edit = QWebEngineContextMenuRequest::EditFlag;
    // There may be no last request. Then the edit flags are empty, Cut, Copy and Paste are
    // disabled, and Select all stays enabled (see below).
    const QWebEngineContextMenuRequest* request = m_browser->lastContextMenuRequest();
    const QWebEngineContextMenuRequest::EditFlags can = request ? request->editFlags() : Edit{};
    // Cut and Paste are offered only in editable content. Copy and Select all are always listed.
    const bool editable = request && request->isContentEditable();

    QMenu menu(m_browser);
    // These walk the browser's own history, with each item enabled only when there is a step in
    // that direction.
    menu.addAction(QStringLiteral("Voltar"), this, [this] { m_browser->GoBack(); })->setEnabled(m_browser->canGoBack());
    menu.addAction(QStringLiteral("Avançar"), this, [this] { m_browser->GoForward(); })
        ->setEnabled(m_browser->canGoForward());
    menu.addSeparator();
    if (editable)
        pageAction(menu, m_browser, QStringLiteral("Recortar"), QWebEnginePage::Cut, can.testFlag(Edit::CanCut));
    pageAction(menu, m_browser, QStringLiteral("Copiar"), QWebEnginePage::Copy, can.testFlag(Edit::CanCopy));
    if (editable)
        pageAction(menu, m_browser, QStringLiteral("Colar"), QWebEnginePage::Paste, can.testFlag(Edit::CanPaste));
    pageAction(menu, m_browser, QStringLiteral("Selecionar tudo"), QWebEnginePage::SelectAll,
               !request || can.testFlag(Edit::CanSelectAll));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Localizar na página...\tCtrl+F"), this, [this] { find(); });
    menu.addAction(QStringLiteral("Imprimir...\tCtrl+P"), this, [this] { print(); });
    // exec blocks until the menu closes, so the menu can live on the stack.
    menu.exec(m_browser->mapToGlobal(at));
}

} // namespace qelm::viewerui
