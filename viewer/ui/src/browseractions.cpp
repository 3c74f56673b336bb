/*
 * Binds the reader's actions on the browser to the window: keyboard shortcuts, the context menu,
 * zoom, the find bar, and printing with a notice when it ends. print chooses the route. A PDF
 * document shown is printed from its file through printDocument. A web page goes through
 * printPage, which runs the print style's prepare, then the chosen output, then undo. Unattended
 * runs skip the dialog and write to impressao.pdf in the system folder. m_printing and m_printer
 * are shared along the asynchronous chain and are cleared by finishPrint, which reports the result
 * and shows the notice.
 */
#include "viewerresources.h"
#include "viewersettings.h"

#include <viewerui/browseractions.h>
#include <viewerui/findbar.h>
#include <viewerui/pdfprinting.h>
#include <viewerui/producttexts.h>
#include <viewerui/webbrowser.h>

#include <desktop/messagebox.h>
#include <shell/folders.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <algorithm>
#include <array>
#include <cstdio>

namespace qelm::viewerui {

namespace {

// The zoom levels zoom(1) and zoom(-1) step between, in rising order. The first and last entries
// are the limits.
constexpr std::array<double, 13> kZoomSteps{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// The shortcut is owned by the window and fires while that window is active. Connecting through
// context drops the connection once that object is destroyed.
void shortcut(QWidget* window, const QKeySequence& keys, QObject* context, const std::function<void()>& action) {
    auto* key = new QShortcut(keys, window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, context, action);
}

// The print style, in the viewer's own script world of every page.
QWebEngineScript printStyleScript() {
    QWebEngineScript script;
    script.setName(QStringLiteral("printstyle"));
    script.setSourceCode(viewerResourceText(QStringLiteral("printstyle.js")));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

// The find bar and the notice belong to findBarParent rather than to the browser, so they float
// over the browser's area. This object is owned by the browser.
BrowserActions::BrowserActions(WebBrowser* browser, QWidget* window, QWidget* findBarParent)
    : QObject(browser), m_browser(browser), m_window(window), m_findBar(new FindBar(browser->page(), findBarParent)),
      m_notice(new QLabel(findBarParent)), m_noticeTimer(new QTimer(this)) {
    m_notice->setObjectName(QStringLiteral("avisoImpressao"));
    m_notice->setStyleSheet(QStringLiteral("QLabel { background: #FFFBE0; color: #1A1A1A; border: 1px solid #8A6D00;"
                                           " border-radius: 3px; padding: 5px 10px; }"));
    m_notice->hide();
    m_noticeTimer->setSingleShot(true);
    // Each showNotice restarts the timer, so the notice hides eight seconds after the latest one.
    m_noticeTimer->setInterval(8000);
    connect(m_noticeTimer, &QTimer::timeout, m_notice, &QWidget::hide);
    shortcut(window, QKeySequence(Qt::ALT | Qt::Key_Left), this, [this] { m_browser->GoBack(); });
    shortcut(window, QKeySequence(Qt::ALT | Qt::Key_Right), this, [this] { m_browser->GoForward(); });
    shortcut(window, QKeySequence(Qt::CTRL | Qt::Key_F), this, [this] { find(); });
    shortcut(window, QKeySequence(Qt::Key_F3), this, [this] { m_findBar->find(false); });
    shortcut(window, QKeySequence(Qt::SHIFT | Qt::Key_F3), this, [this] { m_findBar->find(true); });
    shortcut(window, QKeySequence(Qt::CTRL | Qt::Key_P), this, [this] { print(); });
    // Either sequence zooms in.
    for (const QKeySequence& in : {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)})
        shortcut(window, in, this, [this] { zoom(1); });
    shortcut(window, QKeySequence(Qt::CTRL | Qt::Key_Minus), this, [this] { zoom(-1); });
    shortcut(window, QKeySequence(Qt::CTRL | Qt::Key_0), this, [this] { zoom(0); });
    connect(browser, &WebBrowser::zoomAsked, this, &BrowserActions::zoom);
    connect(browser->page(), &QWebEnginePage::printRequested, this, &BrowserActions::print);
    // The script is inserted once into the page's collection and so comes with every page loaded
    // later. It changes nothing until prepare is called from printPage.
    browser->page()->scripts().insert(printStyleScript());
    // With a custom policy the engine's own menu is not shown; showContextMenu builds the menu
    // instead.
    browser->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(browser, &QWidget::customContextMenuRequested, this, &BrowserActions::showContextMenu);
    // Chromium keeps zoom per site; every local page shares the one the user chose.
    connect(browser, &WebBrowser::pageLoaded, this, [this] { m_browser->setZoomFactor(m_zoom); });
    // An open find bar keeps clear of the PDF viewer's toolbar when a document comes up.
    connect(browser, &WebBrowser::pageLoaded, this, &BrowserActions::placeFindBar);
}

BrowserActions::~BrowserActions() = default;

QString BrowserActions::printFile() {
    return QString::fromStdString((shell::systemFolder() / "impressao.pdf").string());
}

QPageLayout BrowserActions::pageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 12, 15, 12),
                       QPageLayout::Millimeter);
}

void BrowserActions::print() {
    // m_printing is set only once output has started and is cleared in finishPrint. A print asked
    // for in the meantime, including one from the page's own script, is dropped.
    if (m_printing)
        return; // one print at a time
    const bool document = m_browser->showsPdfDocument();
    if (desktop::isUnattended()) {
        m_printing = true;
        const QString file = printFile();
        if (document) {
            // This printer only carries the output file name into printDocument. No dialog or
            // settings are involved.
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setOutputFileName(file);
            printDocument(*m_printer, file);
            return;
        }
        // m_printer is empty on this route, so printPageToPdf passes empty page ranges and the
        // whole page is written.
        printPage([this, file](const std::function<void(bool)>& done) { printPageToPdf(file, pageLayout(), done); },
                  file);
        return;
    }
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setPageLayout(pageLayout());
    // Where the reader printed last time: the same printer, or the same file.
    const ViewerSettings settings;
    // A saved output file wins over a saved printer name. setPrintTarget below stores only one of
    // the two, leaving the other empty.
    if (const QString file = settings.printFile(); !file.isEmpty())
        m_printer->setOutputFileName(file);
    else if (const QString printer = settings.printerName(); !printer.isEmpty())
        m_printer->setPrinterName(printer);
    QPrintDialog dialog(m_printer.get(), m_window);
    // When the dialog is cancelled, the printer is dropped and m_printing was never set, so the
    // next print starts afresh.
    if (dialog.exec() != QDialog::Accepted) {
        m_printer.reset();
        return;
    }
    m_printing = true;
    // The PDF output format means the reader chose to print to a file in the dialog.
    const bool toFile = m_printer->outputFormat() == QPrinter::PdfFormat;
    const QString where = toFile ? m_printer->outputFileName() : m_printer->printerName();
    ViewerSettings().setPrintTarget(toFile ? where : QString(), toFile ? QString() : where);
    if (document) {
        printDocument(*m_printer, where);
        return;
    }
    if (toFile) {
        printPage([this, where](
                      const std::function<void(bool)>& done) { printPageToPdf(where, m_printer->pageLayout(), done); },
                  where);
        return;
    }
    // Paper output needs the printer that m_printer holds until finishPrint resets it.
    printPage([this](const std::function<void(bool)>& done) { printPageOnPaper(done); }, where);
}

// The engine's own PDF of the page: its text stays text, and the page is laid
// out for the paper's width inside its margins. (QWebEngineView::print draws
// each page of that PDF as a picture, sized for the printer's device.)
void BrowserActions::printPageToPdf(const QString& file, const QPageLayout& layout,
                                    const std::function<void(bool)>& done) {
    // The single-shot connection fires for this print only and then disconnects. A later print
    // therefore never calls an earlier done.
    connect(
        m_browser->page(), &QWebEnginePage::pdfPrintingFinished, this, [done](const QString&, bool ok) { done(ok); },
        Qt::SingleShotConnection);
    // The page ranges come from the dialog when there is a printer; the unattended path has none
    // and prints every page.
    m_browser->page()->printToPdf(file, layout, m_printer ? m_printer->pageRanges() : QPageRanges());
}

// On paper the page goes the same way, through a PDF of the engine's, whose
// pages are then fitted into the printer's printable area.
void BrowserActions::printPageOnPaper(const std::function<void(bool)>& done) {
    // The shared pointer is captured by the completion handler, which keeps the temporary folder
    // and its pagina.pdf on disk until the PDF has been sent to the printer.
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid()) {
        done(false);
        return;
    }
    const QString file = folder->filePath(QStringLiteral("pagina.pdf"));
    printPageToPdf(file, m_printer->pageLayout(), [this, folder, file, done](bool ok) {
        QString error;
        // printPdfDocument runs only when the engine produced the PDF. Its error text is dropped
        // and only the result is passed on.
        done(ok && printPdfDocument(file, *m_printer, error));
    });
}

void BrowserActions::printDocument(QPrinter& printer, const QString& where) {
    QString error;
    // The file printed is the local file behind the address shown. This route is synchronous and
    // ends in finishPrint right here.
    const bool ok = printPdfDocument(m_browser->url().toLocalFile(), printer, error);
    if (!ok)
        desktop::messageBox("O documento não pôde ser impresso: " + error.toStdString() + ".", desktop::Buttons::Ok,
                            desktop::Icon::Exclamation, QString::fromUtf16(kProductName).toStdString());
    finishPrint(where, ok);
}

// The page prints with the viewer's print style (printstyle.js), which is
// taken away again once the page has printed.
void BrowserActions::printPage(const std::function<void(const std::function<void(bool)>&)>& print,
                               const QString& where) {
    // These texts go to the print style as a compact JSON object. The date uses the Brazilian
    // Portuguese format "dd/MM/yyyy 'às' HH:mm" of the current time.
    const QJsonObject texts{
        {QStringLiteral("catalogue"), QString::fromUtf16(kCatalogueName)},
        {QStringLiteral("date"), QLocale(QLocale::Portuguese, QLocale::Brazil)
                                     .toString(QDateTime::currentDateTime(), QStringLiteral("dd/MM/yyyy 'às' HH:mm"))},
    };
    // The "window.qelmImpressao &&" guard skips the call when the print style is not present in
    // the page, and printing goes on without it.
    const QString prepare = QStringLiteral("window.qelmImpressao && qelmImpressao.prepare(") +
                            QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact)) +
                            QStringLiteral(");");
    // Printing starts only in the callback, after prepare has run in the same world the print
    // style was injected into, so the style is in place before the engine renders.
    m_browser->page()->runJavaScript(
        prepare, QWebEngineScript::ApplicationWorld, [this, print, where](const QVariant&) {
            print([this, where](bool ok) {
                // undo runs whether the print succeeded or not, so the page on screen returns to
                // its own style either way.
                m_browser->page()->runJavaScript(QStringLiteral("window.qelmImpressao && qelmImpressao.undo();"),
                                                 QWebEngineScript::ApplicationWorld);
                finishPrint(where, ok);
            });
        });
}

void BrowserActions::finishPrint(const QString& where, bool ok) {
    // The state is cleared before printed is emitted, so a slot reacting to that signal may start
    // another print.
    m_printing = false;
    m_printer.reset();
    emit printed(where, ok);
    showNotice(ok ? QStringLiteral("Impressão concluída: ") + where
                  : QStringLiteral("A impressão não foi concluída: ") + where);
}

// A word at the foot of the browser that the print has ended, for a few seconds.
void BrowserActions::showNotice(const QString& text) {
    m_notice->setText(text);
    m_notice->adjustSize();
    placeNotice();
    m_notice->show();
    m_notice->raise();
    m_noticeTimer->start();
    emit noticeShown(text);
}

// The notice sits near the browser's bottom-right corner, 20 px from the right and 16 px from the
// bottom, and never further left than the browser. For example, a browser at x 0 with width 800
// has right 799, so a notice 300 px wide goes to x 479.
void BrowserActions::placeNotice() {
    const QRect area = m_browser->geometry();
    // Its width is capped at the browser's width less 40 px, with a floor of 120 px.
    m_notice->setMaximumWidth(std::max(120, area.width() - 40));
    m_notice->move(std::max(area.left(), area.right() - m_notice->width() - 20),
                   area.bottom() - m_notice->height() - 16);
}

// Step 0 resets to 1.0. Otherwise the nearest entry above or below the current factor is taken,
// with a 1e-6 tolerance so a factor equal to an entry is not chosen again. For example, 1.0 with
// +1 gives 1.1, and a factor of 1.05 from setZoom gives 1.1 on +1 and 1.0 on -1. At 3.0, +1 leaves
// the factor as it is but still sets it and emits zoomChanged.
void BrowserActions::zoom(int step) {
    if (step == 0) {
        m_zoom = 1.0;
    } else {
        auto next = std::find_if(kZoomSteps.begin(), kZoomSteps.end(), [this](double z) { return z > m_zoom + 1e-6; });
        auto previous =
            std::find_if(kZoomSteps.rbegin(), kZoomSteps.rend(), [this](double z) { return z < m_zoom - 1e-6; });
        if (step > 0 && next != kZoomSteps.end())
            m_zoom = *next;
        else if (step < 0 && previous != kZoomSteps.rend())
            m_zoom = *previous;
    }
    m_browser->setZoomFactor(m_zoom);
    emit zoomChanged(m_zoom);
}

// Unlike zoom, this takes the factor as given, without snapping it to an entry of kZoomSteps, and
// emits no zoomChanged.
void BrowserActions::setZoom(double zoom) {
    m_zoom = zoom;
    m_browser->setZoomFactor(m_zoom);
}

// The bar is placed both before and after open, so its position also holds for the state open
// leaves it in.
void BrowserActions::find() {
    placeFindBar();
    m_findBar->open();
    placeFindBar();
}

void BrowserActions::placeFindBar() {
    // Whether a PDF document is shown lets the bar keep clear of the PDF viewer's toolbar.
    m_findBar->placeOver(m_browser->geometry(), m_browser->showsPdfDocument());
}

} // namespace qelm::viewerui
