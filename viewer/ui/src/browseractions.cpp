#include <viewerui/browseractions.h>
#include <viewerui/findbar.h>
#include <viewerui/webbrowser.h>

#include <desktop/messagebox.h>
#include <shell/folders.h>

#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>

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
    // Chromium keeps zoom per site; every local page shares the one the user chose.
    connect(browser, &WebBrowser::pageLoaded, this, [this] { m_browser->setZoomFactor(m_zoom); });
}

BrowserActions::~BrowserActions() = default;

QString BrowserActions::printFile() {
    return QString::fromStdString((shell::systemFolder() / "impressao.pdf").string());
}

void BrowserActions::print() {
    if (desktop::isUnattended()) {
        const QString file = printFile();
        connect(
            m_browser->page(), &QWebEnginePage::pdfPrintingFinished, this,
            [this](const QString& path, bool ok) { emit printed(path, ok); }, Qt::SingleShotConnection);
        m_browser->page()->printToPdf(file);
        return;
    }
    if (m_printer)
        return; // one print at a time
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(m_printer.get(), m_window);
    if (dialog.exec() != QDialog::Accepted) {
        m_printer.reset();
        return;
    }
    connect(
        m_browser, &QWebEngineView::printFinished, this,
        [this](bool ok) {
            emit printed(m_printer ? m_printer->printerName() : QString(), ok);
            m_printer.reset();
        },
        Qt::SingleShotConnection);
    m_browser->print(m_printer.get());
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
}

void BrowserActions::find() {
    placeFindBar();
    m_findBar->open();
    placeFindBar();
}

void BrowserActions::placeFindBar() {
    const QRect area = m_browser->geometry();
    m_findBar->move(area.right() - m_findBar->width() - 18, area.top() + 2);
}

} // namespace qelm::viewerui
