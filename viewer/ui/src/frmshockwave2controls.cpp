// The main window's controls: created at their designed places, placed anew
// from the twip layout, and the border lines painted on the window itself.

#include "appearance.h"
#include "viewersettings.h"
#include "viewstate.h"
#include "widgets.h"
#include "windowbands.h"

#include <viewerui/browseractions.h>
#include <viewerui/catalogtreemodel.h>
#include <viewerui/commandbar.h>
#include <viewerui/frmshockwave2.h>
#include <viewerui/movieplayer.h>
#include <viewerui/producttexts.h>
#include <viewerui/searchfield.h>
#include <viewerui/webbrowser.h>

#include <viewer/fulltextsearch.h>

#include <QHeaderView>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QWebEngineScriptCollection>

#include <algorithm>

namespace qelm::viewerui {

namespace {

// A twip rectangle becomes pixel geometry, and a negative width or height is clamped to zero.
void place(QWidget* control, const TwipRect& rect) {
    control->setGeometry(twipsToPixels(rect.left), twipsToPixels(rect.top), std::max(0, twipsToPixels(rect.width)),
                         std::max(0, twipsToPixels(rect.height)));
}

// FlatCap keeps the stroke from running half a pen width past each end point.
void drawLine(QPainter& painter, const TwipLine& line, const QColor& colour, int width) {
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(twipsToPixels(line.x1), twipsToPixels(line.y1)),
                     QPointF(twipsToPixels(line.x2), twipsToPixels(line.y2)));
}

// Pictures are read from the imagens folder under the application path.
PictureControl* picture(const std::string& appPath, const char* file, bool stretched, QWidget* parent) {
    return new PictureControl(QString::fromStdString(appPath + "imagens/" + file), stretched, parent);
}

} // namespace

void frmShockwave2::createControls(QWebEngineProfile* profile) {
    // Pictures first: they lie under the boxes, as on the designed window.
    Image5 = picture(m_appPath, "faixa.png", true, this);
    Image2 = picture(m_appPath, "marca.png", false, this);
    Image4 = picture(m_appPath, "emblema.png", false, this);
    auto* title = picture(m_appPath, "titulo.png", false, this);
    title->setToolTip(QStringLiteral("Apresentação do Talvora"));
    title->setCursor(Qt::PointingHandCursor);
    connect(title, &PictureControl::clicked, this, &frmShockwave2::showHomePage);
    imgTitle = title;
    Image3 = picture(m_appPath, "ornamento.png", true, this);
    Image3->setToolTip(QString::fromUtf16(kCatalogueName));

    picPannel = colourBox(bgr(0x00884400), this);
    Picture2 = picture(m_appPath, "legenda.png", false, this);
    Picture2->setAutoFillBackground(true);
    QPalette caption = Picture2->palette();
    caption.setColor(QPalette::Window, bgr(0x00800000));
    Picture2->setPalette(caption);
    m_commandBar = new MoviePlayer(profile, bgr(0x00884400), this);
    m_commandBar->setKeyboardFocus(false);
    // Every command goes through onCommandBar, which emits commandReceived and then acts on the
    // code.
    connect(m_commandBar, &MoviePlayer::FSCommand, this, [this](const QString& command) { onCommandBar(command); });

    tvTreeView = new QWidget(this);
    // The strip widens with the tree pane; its lettering keeps its shape.
    auto* strip = new BandPicture(QString::fromStdString(m_appPath + "imagens/inicio.png"), tvTreeView);
    strip->setToolTip(QStringLiteral("Retorna para a Página Inicial"));
    strip->setCursor(Qt::PointingHandCursor);
    connect(strip, &BandPicture::clicked, this, &frmShockwave2::showHomePage);
    Picture5 = strip;
    // The restart picture is a child of the strip, so it moves with it. applyLayout tells the
    // strip how much of its right side this picture covers.
    auto* restart = picture(m_appPath, "reiniciar.png", true, Picture5);
    restart->setToolTip(QStringLiteral("Reiniciar a apresentação"));
    restart->setCursor(Qt::PointingHandCursor);
    connect(restart, &PictureControl::clicked, this, &frmShockwave2::restartRequested);
    Image1 = restart;
    m_tree = new CatalogTreeView(tvTreeView);
    m_tree->setModel(m_model.get());
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setIconSize(QSize(16, 16));
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setTextElideMode(Qt::ElideNone);
    connect(m_tree, &QTreeView::clicked, this, &frmShockwave2::onNodeClick);
    // The window filters the tree's key presses so that Enter and Space activate the current node.
    m_tree->installEventFilter(this);
    m_searchField = new SearchField(tvTreeView);
    connect(m_searchField, &SearchField::searchRequested, this, &frmShockwave2::searchFullText);
    // Leaving the search field puts focus back on the tree.
    connect(m_searchField, &SearchField::leaveRequested, this, [this] { m_tree->setFocus(Qt::ShortcutFocusReason); });
    auto* searchKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    // With WindowShortcut context, Ctrl+K reaches the field from anywhere in this window.
    searchKey->setContext(Qt::WindowShortcut);
    connect(searchKey, &QShortcut::activated, m_searchField, &SearchField::takeFocus);
    auto* windowKindKey = new QShortcut(QKeySequence(Qt::Key_F11), this);
    windowKindKey->setContext(Qt::WindowShortcut);
    connect(windowKindKey, &QShortcut::activated, this, &frmShockwave2::switchWindowKind);

    imgSplitter = new SplitterBar(bgr(0x0080C0FF), this);
    picSplitter = colourBox(bgr(0x00808080), this);
    // The grey box starts hidden; applyLayout shows and raises it only while the layout marks it
    // visible.
    picSplitter->hide();
    // Each splitter event first updates the twip layout and then places the controls again; the
    // position is stored only when the mouse is released.
    connect(imgSplitter, &SplitterBar::mouseDown, this, [this] {
        splitterMouseDown(m_layout);
        applyLayout();
    });
    connect(imgSplitter, &SplitterBar::mouseMove, this, [this](int x) {
        // The mouse position comes in pixels and is converted to twips, like the window width.
        splitterMouseMove(m_layout, float(x) * kTwipsPerPixel, float(width()) * kTwipsPerPixel);
        applyLayout();
    });
    connect(imgSplitter, &SplitterBar::mouseUp, this, [this] {
        splitterMouseUp(m_layout, float(width()) * kTwipsPerPixel);
        applyLayout();
        // The splitter's left edge in twips is what event() later reads back and hands to
        // SizeControls.
        ViewerSettings().setSplitter(m_layout.imgSplitter.left);
    });

    lvListView = new QWidget(this);
    lblwebBrowser = colourBox(bgr(0x003399FF), lvListView);
    auto* version = new QLabel(lblwebBrowser);
    QFont small(QStringLiteral("Tahoma"));
    small.setPointSizeF(6.75);
    version->setFont(small);
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblVersion = version;
    m_webBrowser = new WebBrowser(profile, lvListView);
    // The dark appearance goes in as a page script, so it applies to each page the browser loads.
    if (m_dark)
        m_webBrowser->page()->scripts().insert(darkPageScript());
    connect(m_webBrowser, &WebBrowser::handlerFailed, this, &frmShockwave2::reportFailure);
    connect(m_webBrowser, &QWebEngineView::titleChanged, this,
            [this](const QString& pageTitle) { setWindowTitle(windowTitleFor(pageTitle)); });
    // The browser calls this to capture the window's state: the selected node key, whether the
    // results page is shown, and the searched words only in that case.
    m_webBrowser->setViewState([this] {
        const bool results = m_webBrowser->url().fileName() == QString::fromUtf8(viewer::kFullTextFile);
        return packViewState({selectedNodeKey(), results, results ? m_searchedWords : QString()});
    });
    // On restore, the stored node is selected again (an empty key clears the selection).
    connect(m_webBrowser, &WebBrowser::viewStateRestored, this, [this](const QString& packed) {
        const WindowViewState state = unpackViewState(packed);
        selectNode(state.nodeKey);
        // The field says what the results shown were found for.
        if (state.results)
            m_searchField->setText(state.words);
    });
    // The browser asks for the name of what is shown, which is the first selected node's text, or
    // empty.
    m_webBrowser->setShownName([this] {
        const QModelIndexList selected = m_tree->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? QString() : selected.first().data(Qt::DisplayRole).toString();
    });
    // Voltar and Avançar greyed out while there is nowhere to go.
    const auto showHistory = [this] {
        m_commandBar->runJavaScript(
            QString::fromStdString(commandBarHistoryScript(m_webBrowser->canGoBack(), m_webBrowser->canGoForward())));
    };
    connect(m_webBrowser, &WebBrowser::historyChanged, this, showHistory);
    // The state is also sent when the movie loads, so a freshly loaded bar shows the current
    // history.
    connect(m_commandBar, &MoviePlayer::movieLoaded, this, showHistory);
    // Tree links raised by the page select and open that part of the tree.
    connect(m_webBrowser->webPage(), &WebPage::treePartRequested, this, &frmShockwave2::openTreePart);
    m_actions = new BrowserActions(m_webBrowser, this, lvListView);
    // Printing offered on the browser's header strip, for documents and pages alike.
    auto* print = new QToolButton(lblwebBrowser);
    print->setText(QStringLiteral("Imprimir"));
    print->setToolTip(QStringLiteral("Imprime o documento ou a página mostrada (Ctrl+P)"));
    print->setAutoRaise(true);
    print->setCursor(Qt::PointingHandCursor);
    print->setFocusPolicy(Qt::NoFocus);
    print->setStyleSheet(QStringLiteral("QToolButton { color: #0B2350; font-weight: bold; padding: 0 6px; border: 0; }"
                                        "QToolButton:hover { color: #FFFFFF; background: #16427E; }"));
    connect(print, &QToolButton::clicked, m_actions, &BrowserActions::print);
    m_printButton = print;
    // The page left last time, offered beside it: the home page still comes first.
    auto* resume = new QToolButton(lblwebBrowser);
    resume->setText(QStringLiteral("Continuar de onde parou"));
    resume->setToolTip(QStringLiteral("Mostra a última página vista da vez anterior"));
    resume->setAutoRaise(true);
    resume->setCursor(Qt::PointingHandCursor);
    resume->setFocusPolicy(Qt::NoFocus);
    // The resume button takes the print button's style.
    resume->setStyleSheet(print->styleSheet());
    resume->hide();
    connect(resume, &QToolButton::clicked, this, &frmShockwave2::resumeLastPage);
    m_resumeButton = resume;
    // Each zoom change is stored at once, and restoreSettings applies it on the next load.
    connect(m_actions, &BrowserActions::zoomChanged, this, [](double zoom) { ViewerSettings().setZoom(zoom); });
    connect(m_webBrowser, &WebBrowser::pageLoaded, this, [this](const QString&, bool ok) {
        // Only successful loads are remembered, with the address fully encoded.
        if (ok)
            rememberPage(m_webBrowser->url().toString(QUrl::FullyEncoded));
    });

    picFoot = colourBox(bgr(0x00884400), this);
    // This placement is only the first; offerLastPage and each resize place the controls again.
    applyLayout();
}

void frmShockwave2::applyLayout() {
    const MainLayout& l = m_layout;
    const float W = float(width()) * kTwipsPerPixel;
    // The bands passed through acrossWindow get the window width in twips; the other controls use
    // their stored rectangles as they are.
    place(Image5, acrossWindow(l.Image5, W));
    place(Image2, l.Image2);
    place(Image4, l.Image4);
    place(imgTitle, l.imgTitle);
    place(Image3, l.Image3);
    place(picPannel, l.picPannel);
    place(Picture2, l.Picture2);
    place(m_commandBar, l.ShockwaveFlash1);
    place(tvTreeView, l.tvTreeView);
    place(Picture5, l.Picture5);
    place(Image1, l.Image1);
    // This is the width in pixels from the restart picture's left edge to the strip's right end.
    static_cast<BandPicture*>(Picture5)->setCoveredRight(twipsToPixels(l.Picture5.width - l.Image1.left));
    // treePaneParts splits the tree pane between the search field and the tree.
    const TreePaneParts treePane = treePaneParts(l);
    place(m_searchField, treePane.searchField);
    place(m_tree, treePane.tree);
    place(imgSplitter, l.imgSplitter);
    place(picSplitter, l.picSplitter);
    picSplitter->setVisible(l.picSplitterVisible);
    // Raised so the grey bar is drawn above the panes while it shows.
    if (l.picSplitterVisible)
        picSplitter->raise();
    place(lvListView, l.lvListView);
    place(lblwebBrowser, l.lblwebBrowser);
    place(lblVersion, l.lblVersion);
    place(m_webBrowser, l.webBrowser);
    const int stripWidth = twipsToPixels(l.lblwebBrowser.width);
    const int stripHeight = twipsToPixels(l.lblwebBrowser.height);
    const int buttonWidth = m_printButton->sizeHint().width();
    // The print button sits at the strip's right with a 4-pixel margin, and the resume button 8
    // pixels to its left; std::max keeps both from going negative. With a 600-pixel strip and a
    // print hint of 70, print goes at 526, and a 160-wide resume button at 358.
    m_printButton->setGeometry(std::max(0, stripWidth - buttonWidth - 4), 0, buttonWidth, stripHeight);
    const int resumeWidth = m_resumeButton->sizeHint().width();
    m_resumeButton->setGeometry(std::max(0, m_printButton->x() - resumeWidth - 8), 0, resumeWidth, stripHeight);
    place(picFoot, acrossWindow(l.picFoot, W));
    // The find bar is placed only once the browser has its new geometry.
    m_actions->placeFindBar();
    // update() repaints the border lines drawn in paintEvent.
    update();
}

void frmShockwave2::paintEvent(QPaintEvent* event) {
    // The lines are drawn after the base painting so that they lie over the window's background.
    QWidget::paintEvent(event);
    QPainter painter(this);
    const MainLayout& l = m_layout;
    const float W = float(width()) * kTwipsPerPixel;
    // Three lines go through acrossWindow with the window width; Line5 and Line6 keep their stored
    // ends. Each pen width is in pixels.
    drawLine(painter, acrossWindow(l.Line1, W), bgr(0x00FFFFFF), 1);
    drawLine(painter, acrossWindow(l.Line2, W), bgr(0x0080C0FF), 2);
    drawLine(painter, l.Line5, bgr(0x0080C0FF), 4);
    drawLine(painter, l.Line6, bgr(0x0080C0FF), 3);
    drawLine(painter, acrossWindow(l.Line3, W), bgr(0x0080C0FF), 2);
}

} // namespace qelm::viewerui
