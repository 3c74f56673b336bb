#pragma once

#include <viewerui/preparedtree.h>
#include <viewerui/twiplayout.h>

#include <QWidget>

#include <memory>
#include <string>

class QModelIndex;
class QTimer;
class QToolButton;
class QTreeView;
class QWebEngineProfile;

namespace qelm::viewer {
class NavigationHandlers;
class SupportFunctions;
class ViewerCore;
} // namespace qelm::viewer

namespace qelm::viewerui {

class BrowserActions;
class CatalogTreeModel;
class MoviePlayer;
class PageDialogs;
class SearchField;
class SplitterBar;
class TreePictures;
class WebBrowser;

// The main window: a borderless, maximised window with the title band and its
// command-bar movie, the tree menu on the left, the browser on the right, the
// splitter between them and the footer band.
class frmShockwave2 final : public QWidget {
    Q_OBJECT
public:
    frmShockwave2(QWebEngineProfile* profile, const std::string& cAppPath, viewer::SupportFunctions& support);
    ~frmShockwave2() override;

    // Load: lFormLoaded, then initFormLoad. Throws the engine's error when the
    // catalogue cannot be opened or the tree cannot be built.
    void load();
    // The tree's nodes read ahead (before load): initTreeMenu shows them instead
    // of reading the catalogue again, unless their reading failed.
    void setPreparedTree(PreparedTree tree);
    // Shows the window maximised over the whole screen, modal over the intro;
    // or as a normal window with a title bar, when the user chose that (F11).
    void showModalMaximized();
    // F11: from the borderless, maximised window to a normal one and back; kept for the next run.
    void switchWindowKind();
    bool isNormalWindow() const { return m_normalWindow; }
    bool isDark() const { return m_dark; }

    void SizeControls(float& X);
    // The home page "index.html".
    void initWebBrowser();
    void initFormLoad();
    void shutdownFormLoad();
    // The search page.
    void basSearch();
    // Picture5 and imgTitle: the home page, with no node of the tree selected.
    void showHomePage();
    // A link "arvore:PART" of the home page: the part of the tree is opened,
    // selected and shown; a part that is a single entry is opened as by a click.
    void openTreePart(const QString& part);

    WebBrowser* webBrowser() const { return m_webBrowser; }
    QTreeView* tvwListMenu1() const { return m_tree; }
    // The field of the search inside the documents, above the tree.
    SearchField* searchField() const { return m_searchField; }
    // Shows the documents that hold the words (the field's Enter).
    void searchFullText(const QString& words);
    CatalogTreeModel* treeModel() const { return m_model.get(); }
    MoviePlayer* ShockwaveFlash1() const { return m_commandBar; }
    BrowserActions* browserActions() const { return m_actions; }
    const MainLayout& layout() const { return m_layout; }
    // The page shown last time from this same catalogue, offered on the
    // browser's header strip until taken or until another page is shown;
    // empty when none is on offer.
    QString offeredPage() const;
    // Takes the offer: the last page of the earlier run is shown.
    void resumeLastPage();

signals:
    // Every activation, once the window has repainted.
    void activated();
    // Image1: start the program anew and end.
    void restartRequested();
    // Command "5" of the command bar: end the program.
    void exitRequested();
    // Closed otherwise than by the command bar.
    void closedByUser();
    // A tree click or a navigation handler failed; the text says why.
    void failed(const QString& message);
    // Shown as a normal window (true) or borderless over the whole screen (false).
    void windowKindChanged(bool normalWindow);
    // The command bar sent a command (before it is carried out).
    void commandReceived(const QString& command);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls(QWebEngineProfile* profile);
    void initTreeMenu();
    void applyLayout();
    void showAs(bool normalWindow);
    // The normal window's place, kept a moment after the user stops moving or sizing it.
    void keepNormalGeometrySoon();
    void onCommandBar(const QString& command);
    void onNodeClick(const QModelIndex& index);
    // Enter or Space on the tree: the current node opens as by a click; a node
    // without action opens or closes its branch.
    void activateCurrentNode();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The node selected (its key), kept with each step of the browser's history.
    QString selectedNodeKey() const;
    void selectNode(const QString& key);
    void reportFailure(const QString& message);
    // What the user left behind last time: zoom and the offer of the last page.
    void restoreSettings();
    void rememberPage(const QString& address);
    void offerLastPage(const QString& address);

    std::string m_appPath;
    viewer::SupportFunctions& m_support;
    std::unique_ptr<viewer::ViewerCore> m_core;
    std::unique_ptr<viewer::NavigationHandlers> m_handlers;
    std::unique_ptr<TreePictures> m_pictures;
    std::unique_ptr<CatalogTreeModel> m_model;
    std::unique_ptr<PageDialogs> m_dialogs;
    PreparedTree m_preparedTree;
    MainLayout m_layout;
    bool lFormLoaded = false;
    bool m_splitterRestored = false;
    bool m_normalWindow = false;
    // The dark appearance, chosen once at the start.
    bool m_dark = false;
    QTimer* m_geometryTimer = nullptr;
    // The catalogue as it stood when opened: the last page is offered from the same one only.
    QString m_catalogueIdentity;
    QString m_offeredPage;
    // The words of the last search inside the documents, kept with its page in the history.
    QString m_searchedWords;

    QWidget* Image5 = nullptr;
    QWidget* Image2 = nullptr;
    QWidget* Image4 = nullptr;
    QWidget* imgTitle = nullptr;
    QWidget* Image3 = nullptr;
    QWidget* picPannel = nullptr;
    QWidget* Picture2 = nullptr;
    MoviePlayer* m_commandBar = nullptr;
    QWidget* tvTreeView = nullptr;
    QWidget* Picture5 = nullptr;
    QWidget* Image1 = nullptr;
    QTreeView* m_tree = nullptr;
    SearchField* m_searchField = nullptr;
    SplitterBar* imgSplitter = nullptr;
    QWidget* picSplitter = nullptr;
    QWidget* lvListView = nullptr;
    QWidget* lblwebBrowser = nullptr;
    QWidget* lblVersion = nullptr;
    QWidget* m_printButton = nullptr;
    QToolButton* m_resumeButton = nullptr;
    WebBrowser* m_webBrowser = nullptr;
    QWidget* picFoot = nullptr;
    BrowserActions* m_actions = nullptr;
};

} // namespace qelm::viewerui
