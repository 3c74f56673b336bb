/*
 * The main catalogue window: a frameless window with a tree of catalogue nodes beside a web
 * browser. Construction only builds the controls. load creates the ViewerCore and
 * NavigationHandlers, fills the tree, shows the home page and restores zoom and the page offered
 * for resuming; shutdownFormLoad takes the core and handlers down again. Tree clicks and key
 * activations send a node's tag to the core, which drives the browser, and command bar codes
 * trigger back, forward, search and exit. Failures meant for the reader leave through the failed
 * signal, worded by readerMessage.
 */
#include "appearance.h"
#include "pagedialogs.h"
#include "viewersettings.h"
#include "widgets.h"

#include <viewerui/browseractions.h>
#include <viewerui/catalogtreemodel.h>
#include <viewerui/commandbar.h>
#include <viewerui/failuremessage.h>
#include <viewerui/frmshockwave2.h>
#include <viewerui/movieplayer.h>
#include <viewerui/producttexts.h>
#include <viewerui/searchfield.h>
#include <viewerui/treeparts.h>
#include <viewerui/treepictures.h>
#include <viewerui/treeroles.h>
#include <viewerui/webbrowser.h>

#include <viewer/catalog.h>
#include <viewer/fulltexthtml.h>
#include <viewer/fulltextsearch.h>
#include <viewer/navigationhandlers.h>
#include <viewer/supportfunctions.h>
#include <viewer/viewercore.h>

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <exception>
#include <optional>

namespace qelm::viewerui {

frmShockwave2::frmShockwave2(QWebEngineProfile* profile, const std::string& cAppPath, viewer::SupportFunctions& support)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_appPath(cAppPath), m_support(support),
      m_pictures(std::make_unique<TreePictures>()), m_model(std::make_unique<CatalogTreeModel>(*m_pictures)) {
    // The title starts with no page title, and titleChanged replaces it once a page loads.
    setWindowTitle(windowTitleFor({}));
    setAutoFillBackground(true);
    QPalette colours = palette();
    // m_dark is read here, before createControls, because createControls uses it to add the dark
    // page script.
    m_dark = darkAppearanceChosen();
    colours.setColor(QPalette::Window, m_dark ? darkWindowGround() : bgr(0x00E2A369));
    setPalette(colours);
    createControls(profile);
    m_dialogs = std::make_unique<PageDialogs>();
    // The browser exists only after createControls, so the dialogs are attached here; the
    // destructor detaches them before the dialogs go.
    m_webBrowser->webPage()->setDialogs(m_dialogs.get());
    resize(twipsToPixels(15360), twipsToPixels(11520));
}

frmShockwave2::~frmShockwave2() {
    m_webBrowser->webPage()->setDialogs(nullptr);
}

void frmShockwave2::load() {
    lFormLoaded = true;
    initFormLoad();
}

void frmShockwave2::initFormLoad() {
    // The handlers are built from the core and given to the browser, and shutdownFormLoad undoes
    // this: handlers off the browser, then destroyed, then the catalogue closed and the core
    // freed.
    m_core = std::make_unique<viewer::ViewerCore>(m_support, m_appPath);
    m_handlers = std::make_unique<viewer::NavigationHandlers>(*m_core, *m_webBrowser, m_support);
    m_webBrowser->setHandlers(m_handlers.get());
    m_commandBar->setMovie(QString::fromStdString(m_appPath + "flash/navegacao.swf"));
    initWebBrowser();
    initTreeMenu();
    m_searchField->setAvailable(m_core->fullTextAvailable());
    restoreSettings();
}

void frmShockwave2::restoreSettings() {
    const ViewerSettings settings;
    m_actions->setZoom(settings.zoom());
    // lastPage and setLastPage are keyed by this identity, which comes from the catalogue file's
    // path in the system folder.
    m_catalogueIdentity =
        ViewerSettings::catalogueIdentity(QString::fromStdString(m_support.GetWindowsSysDir() + viewer::kCatalogFile));
    offerLastPage(settings.lastPage(m_catalogueIdentity));
}

void frmShockwave2::offerLastPage(const QString& address) {
    const QUrl page(address);
    // The home page is shown anyway; a page file gone since is nothing to go back to.
    const bool worthOffering = !address.isEmpty() && page.fileName() != QLatin1String("index.html") &&
                               (!page.isLocalFile() || QFileInfo::exists(page.toLocalFile()));
    // An empty m_offeredPage means nothing is offered. The layout is applied again so the strip's
    // buttons are placed for the new state.
    m_offeredPage = worthOffering ? address : QString();
    m_resumeButton->setVisible(worthOffering);
    applyLayout();
}

void frmShockwave2::rememberPage(const QString& address) {
    // Until restoreSettings has set the identity, nothing is stored.
    if (m_catalogueIdentity.isEmpty() || address.isEmpty())
        return;
    ViewerSettings().setLastPage(m_catalogueIdentity, address);
    // The user has gone on from the home page: the offer has had its time.
    if (!m_offeredPage.isEmpty() && QUrl(address).fileName() != QLatin1String("index.html"))
        offerLastPage({});
}

QString frmShockwave2::offeredPage() const {
    return m_offeredPage;
}

void frmShockwave2::resumeLastPage() {
    // The page is copied first because offerLastPage({}) clears m_offeredPage.
    const QString page = m_offeredPage;
    offerLastPage({});
    if (!page.isEmpty())
        m_webBrowser->Navigate(page.toStdString());
}

void frmShockwave2::shutdownFormLoad() {
    m_webBrowser->setHandlers(nullptr);
    m_handlers.reset();
    if (m_core)
        m_core->catalog().close();
    m_core.reset();
}

void frmShockwave2::initWebBrowser() {
    m_webBrowser->Navigate(m_appPath + "index.html");
}

void frmShockwave2::showHomePage() {
    // No node stays selected while the home page is shown.
    m_tree->selectionModel()->clear();
    initWebBrowser();
}

void frmShockwave2::openTreePart(const QString& part) {
    // The node is chosen by treePartMatcher in list order; if none matches, nothing happens.
    const QModelIndex index = m_model->firstIndexWhere(treePartMatcher(part));
    if (!index.isValid())
        return;
    selectNode(index.data(KeyRole).toString());
    m_tree->expand(index);
    m_tree->scrollTo(index, QAbstractItemView::PositionAtTop);
    m_tree->setFocus(Qt::OtherFocusReason);
    // Only a node with a tag opens a page; one without a tag is just selected, expanded and
    // scrolled to the top.
    if (!index.data(TagRole).toString().isEmpty())
        onNodeClick(index);
}

QString frmShockwave2::selectedNodeKey() const {
    const QModelIndexList selected = m_tree->selectionModel()->selectedIndexes();
    // Only the first selected index counts; with no selection the key is empty.
    return selected.isEmpty() ? QString() : selected.first().data(KeyRole).toString();
}

void frmShockwave2::selectNode(const QString& key) {
    // An empty or unknown key clears the selection.
    const QModelIndex index = key.isEmpty() ? QModelIndex() : m_model->indexOfKey(key);
    if (!index.isValid()) {
        m_tree->selectionModel()->clear();
        return;
    }
    // Each ancestor is expanded so the node can be seen, and indexOfKey has already fetched their
    // rows.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        m_tree->expand(parent);
    m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_tree->scrollTo(index);
}

void frmShockwave2::activateCurrentNode() {
    const QModelIndex index = m_tree->currentIndex();
    if (!index.isValid())
        return;
    // A node without a tag opens nothing, so Enter or Space toggles it open or closed, if it has
    // children.
    if (index.data(TagRole).toString().isEmpty()) {
        if (m_model->hasChildren(index))
            m_tree->setExpanded(index, !m_tree->isExpanded(index));
        return;
    }
    m_tree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    onNodeClick(index);
}

bool frmShockwave2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is ignored so the keypad Enter counts, and any other modifier leaves
        // the key to the tree.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
            activateCurrentNode();
            // Returning true keeps the tree from handling the same key.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmShockwave2::basSearch() {
    if (m_core)
        m_core->basSearch(*m_webBrowser);
}

void frmShockwave2::searchFullText(const QString& words) {
    if (!m_core)
        return;
    // Nothing to search for: said beside the field, and the page shown stays.
    if (m_core->fullTextAvailable() && !viewer::hasSearchWords(words.toStdString())) {
        m_searchField->showHint(QString::fromUtf8(viewer::kFullTextNoWords.data(), viewer::kFullTextNoWords.size()));
        return;
    }
    // The words are kept before navigating so that the view state captured for the results page
    // can refill the search field later.
    try {
        m_searchedWords = words;
        m_webBrowser->Navigate(m_core->SearchFullText(words.toStdString()));
    } catch (const std::exception& error) {
        reportFailure(QString::fromStdString(readerMessage(error)));
    }
}

void frmShockwave2::setPreparedTree(PreparedTree tree) {
    m_preparedTree = std::move(tree);
}

void frmShockwave2::initTreeMenu() {
    // A tree handed over by setPreparedTree is used in place of asking the core for one.
    std::optional<std::vector<viewer::TreeNode>> prepared = m_preparedTree.take();
    std::vector<viewer::TreeNode> nodes = prepared ? std::move(*prepared) : m_core->initTreeMenu();
    std::vector<QString> expanded;
    // Keys marked expanded are collected before the nodes are moved into the model.
    for (const viewer::TreeNode& node : nodes)
        if (node.expanded)
            expanded.push_back(QString::fromStdString(node.key));
    m_model->setNodes(std::move(nodes));
    for (const QString& key : expanded)
        m_tree->expand(m_model->indexOfKey(key));
}

void frmShockwave2::SizeControls(float& X) {
    // The window width goes to the layout in twips, converted from pixels, and the controls are
    // then placed again.
    viewerui::SizeControls(m_layout, X, float(width()) * kTwipsPerPixel);
    applyLayout();
}

void frmShockwave2::onCommandBar(const QString& command) {
    // The command is announced before it is acted on, even when it maps to no action.
    emit commandReceived(command);
    // Every failure of a command is ignored: the command then has no effect.
    try {
        switch (commandBarAction(command.toStdString())) {
        case CommandBarAction::Back:
            m_webBrowser->GoBack();
            break;
        case CommandBarAction::Forward:
            m_webBrowser->GoForward();
            break;
        case CommandBarAction::Search:
            basSearch();
            break;
        case CommandBarAction::Exit:
            emit exitRequested();
            break;
        case CommandBarAction::None:
            break;
        }
    } catch (const std::exception&) {
    }
}

void frmShockwave2::onNodeClick(const QModelIndex& index) {
    if (!m_core)
        return;
    try {
        m_core->nodeClick(index.data(TagRole).toString().toStdString(), *m_webBrowser);
    } catch (const std::exception& error) {
        reportFailure(QString::fromStdString(readerMessage(error)));
    }
}

void frmShockwave2::reportFailure(const QString& message) {
    emit failed(message);
}

bool frmShockwave2::event(QEvent* event) {
    // Qt's own handling runs first, and its result is returned unchanged.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && lFormLoaded && !m_splitterRestored) {
        // Once the window has its full size: the tree pane as wide as the user left it.
        m_splitterRestored = true;
        if (std::optional<float> kept = ViewerSettings().splitter())
            SizeControls(*kept);
    }
    // Every activation after load repaints the window and emits activated.
    if (event->type() == QEvent::WindowActivate && lFormLoaded) {
        repaint();
        emit activated();
    }
    return handled;
}

void frmShockwave2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The twip layout follows the new size, then the controls are moved to match it.
    resizeLayout(m_layout, float(width()) * kTwipsPerPixel, float(height()) * kTwipsPerPixel);
    applyLayout();
    keepNormalGeometrySoon();
}

void frmShockwave2::closeEvent(QCloseEvent* event) {
    // closedByUser is emitted after Qt's handling of the close.
    QWidget::closeEvent(event);
    emit closedByUser();
}

} // namespace qelm::viewerui
