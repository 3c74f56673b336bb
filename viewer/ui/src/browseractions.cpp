#include "viewerresources.h"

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
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <algorithm>
#include <array>
#include <cstdio>

namespace qelm::viewerui {

namespace {

constexpr std::array<double, 13> kZoomSteps{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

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

BrowserActions::BrowserActions(WebBrowser* browser, QWidget* window, QWidget* findBarParent)
    : QObject(browser), m_browser(browser), m_window(window), m_findBar(new FindBar(browser->page(), findBarParent)) {
    shortcut(window, QKeySequence(Qt::ALT | Qt::Key_Left), this, [this] { m_browser->GoBack(); });
    shortcut(window, QKeySequence(Qt::ALT | Qt::Key_Right), this, [this] { m_browser->GoForward(); });
    shortcut(window, QKeySequence(Qt::CTRL | Qt::Key_F), this, [this] { find(); });
    shortcut(window, QKeySequence(Qt::Key_F3), this, [this] { m_findBar->find(false); });
    shortcut(window, QKeySequence(Qt::SHIFT | Qt::Key_F3), this, [this] { m_findBar->find(true); });
    shortcut(window, QKeySequence(Qt::CTRL | Qt::Key_P), this, [this] { print(); });
    for (const QKeySequence& in : {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)})
        shortcut(window, in, this, [this] { zoom(1); });
    shortcut(window, QKeySequence(Qt::CTRL | Qt::Key_Minus), this, [this] { zoom(-1); });
    shortcut(window, QKeySequence(Qt::CTRL | Qt::Key_0), this, [this] { zoom(0); });
    connect(browser->page(), &QWebEnginePage::printRequested, this, &BrowserActions::print);
    browser->page()->scripts().insert(printStyleScript());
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
    if (m_printing)
        return; // one print at a time
    const bool document = m_browser->showsPdfDocument();
    if (desktop::isUnattended()) {
        m_printing = true;
        const QString file = printFile();
        if (document) {
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setOutputFileName(file);
            printDocument(*m_printer, file);
            return;
        }
        printPage(
            [this, file](const std::function<void(bool)>& done) {
                connect(
                    m_browser->page(), &QWebEnginePage::pdfPrintingFinished, this,
                    [done](const QString&, bool ok) { done(ok); }, Qt::SingleShotConnection);
                m_browser->page()->printToPdf(file, pageLayout());
            },
            file);
        return;
    }
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setPageLayout(pageLayout());
    QPrintDialog dialog(m_printer.get(), m_window);
    if (dialog.exec() != QDialog::Accepted) {
        m_printer.reset();
        return;
    }
    m_printing = true;
    const QString where =
        m_printer->outputFormat() == QPrinter::PdfFormat ? m_printer->outputFileName() : m_printer->printerName();
    if (document) {
        printDocument(*m_printer, where);
        return;
    }
    printPage(
        [this](const std::function<void(bool)>& done) {
            connect(
                m_browser, &QWebEngineView::printFinished, this, [done](bool ok) { done(ok); },
                Qt::SingleShotConnection);
            m_browser->print(m_printer.get());
        },
        where);
}

void BrowserActions::printDocument(QPrinter& printer, const QString& where) {
    QString error;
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
    const QJsonObject texts{
        {QStringLiteral("catalogue"), QString::fromUtf16(kCatalogueName)},
        {QStringLiteral("date"), QLocale(QLocale::Portuguese, QLocale::Brazil)
                                     .toString(QDateTime::currentDateTime(), QStringLiteral("dd/MM/yyyy 'às' HH:mm"))},
    };
    const QString prepare = QStringLiteral("window.qelmImpressao && qelmImpressao.prepare(") +
                            QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact)) +
                            QStringLiteral(");");
    m_browser->page()->runJavaScript(
        prepare, QWebEngineScript::ApplicationWorld, [this, print, where](const QVariant&) {
            print([this, where](bool ok) {
                m_browser->page()->runJavaScript(QStringLiteral("window.qelmImpressao && qelmImpressao.undo();"),
                                                 QWebEngineScript::ApplicationWorld);
                finishPrint(where, ok);
            });
        });
}

void BrowserActions::finishPrint(const QString& where, bool ok) {
    m_printing = false;
    m_printer.reset();
    emit printed(where, ok);
}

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

void BrowserActions::setZoom(double zoom) {
    m_zoom = zoom;
    m_browser->setZoomFactor(m_zoom);
}

void BrowserActions::find() {
    placeFindBar();
    m_findBar->open();
    placeFindBar();
}

void BrowserActions::placeFindBar() {
    m_findBar->placeOver(m_browser->geometry(), m_browser->showsPdfDocument());
}

} // namespace qelm::viewerui
