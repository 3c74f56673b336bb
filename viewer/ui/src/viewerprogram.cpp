#include "viewerprogram.h"
#include "supportcalls.h"
#include "testhook.h"

#include <viewerui/applicationfolder.h>
#include <viewerui/commandbar.h>
#include <viewerui/failuremessage.h>
#include <viewerui/frmshockwave1.h>
#include <viewerui/frmshockwave2.h>
#include <viewerui/movieplayer.h>
#include <viewerui/preparedtree.h>
#include <viewerui/searchfield.h>
#include <viewerui/webprofile.h>

#include <viewer/apppath.h>
#include <viewer/catalog.h>
#include <viewer/supportfunctions.h>

#include <desktop/messagebox.h>
#include <shell/process.h>

#include <viewerui/webbrowser.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace qelm::viewerui {

namespace {

constexpr const char* kTitle = "Talvora";

// Whether the area of the screenshot shows more than one flat colour.
bool showsPage(const QImage& shot, const QRect& area) {
    const QRect inside = area.intersected(shot.rect());
    if (inside.isEmpty())
        return false;
    const QRgb first = shot.pixel(inside.topLeft());
    for (int y = inside.top(); y <= inside.bottom(); y += 5)
        for (int x = inside.left(); x <= inside.right(); x += 5)
            if (shot.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace

ViewerProgram::ViewerProgram(std::string appPath, viewer::SupportFunctions& support, TestHook* hook)
    : cAppPath(std::move(appPath)), m_support(support), m_hook(hook), m_profile(createWebProfile(this)) {}

ViewerProgram::~ViewerProgram() = default;

void ViewerProgram::end(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

void ViewerProgram::start() {
    m_intro = std::make_unique<frmShockwave1>(m_profile, cAppPath);
    connect(m_intro.get(), &frmShockwave1::FSCommand, this,
            [this](const QString& command) { onIntroCommand(command); });
    if (m_hook)
        m_hook->attachIntro(m_intro.get());
    m_intro->load();
    m_intro->show();
}

void ViewerProgram::onIntroCommand(const QString& command) {
    if (m_hook)
        m_hook->report(QStringLiteral("intro-command"), command);
    if (introCommandEnds(command.toStdString()))
        end(0);
    // The catalogue opens once: a command while it loads or runs is ignored.
    if (m_handedOver)
        return;
    m_handedOver = true;
    // Out of the movie's event first: the hand-over pumps events and opens windows.
    QMetaObject::invokeMethod(this, &ViewerProgram::handOver, Qt::QueuedConnection);
}

void ViewerProgram::handOver() {
    try {
        // The tree's rows are read while the wait window shows; the main window's load shows them.
        // Without a system folder the load fails as before, and nothing is read ahead.
        const std::string systemFolder = m_support.GetWindowsSysDir();
        PreparedTree tree =
            systemFolder.empty() ? PreparedTree() : PreparedTree::start(systemFolder + viewer::kCatalogFile, cAppPath);
        m_wait = std::make_unique<frmWait>(m_profile, cAppPath);
        m_wait->load();
        QApplication::instance()->installEventFilter(this);
        // Once the wait window's movie plays, the main window's controls are made during the pause,
        // hidden: the pause then ends on a window that only has to load and show.
        connect(
            m_wait->ShockwaveFlash1(), &MoviePlayer::movieLoaded, this,
            [this] {
                // A failure here is met again, and reported, when the pause is over.
                try {
                    createMainWindow();
                } catch (const std::exception&) {
                }
            },
            Qt::SingleShotConnection);
        m_wait->show();
        if (m_hook)
            m_hook->report(QStringLiteral("wait-shown"));
        Inkey(1.5);

        createMainWindow();
        m_main->setPreparedTree(std::move(tree));
        m_main->load();
        m_main->showModalMaximized();
        const QByteArray screenshot = qgetenv("QELM_VIEWER_SCREENSHOT");
        if (!screenshot.isEmpty())
            captureAndEnd(QString::fromLocal8Bit(screenshot));
        if (m_hook)
            m_hook->report(QStringLiteral("main-shown"));
    } catch (const std::exception& error) {
        fail(readerMessage(error), readerDetail(error));
    }
}

// Keys typed while the catalogue loads reach the intro or the wait window, or
// the main window before it is active, where no shortcut of the main window
// answers them. A Ctrl+K among them is kept for the search field, with the
// words and the Enter typed after it: they would otherwise be lost, and the
// rest of them reach the tree once the window is up (whose Enter on a
// section folds it), the page staying as it was.
bool ViewerProgram::eventFilter(QObject* watched, QEvent* event) {
    // Each key once, as it reaches a window, before any widget of it.
    if (event->type() != QEvent::KeyPress || m_mainActive || !watched->isWindowType())
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_K && modifiers == Qt::ControlModifier) {
        if (m_hook)
            m_hook->report(QStringLiteral("search-key-kept"));
        m_searchAsked = true;
        return true;
    }
    if (!m_searchAsked)
        return QObject::eventFilter(watched, event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        m_searchEntered = true;
    else if (key->key() == Qt::Key_Backspace)
        m_searchTyped.chop(1);
    else if (!key->text().isEmpty() && key->text().at(0).isPrint() && !(modifiers & Qt::ControlModifier))
        m_searchTyped += key->text();
    else
        return QObject::eventFilter(watched, event);
    return true;
}

// The search asked for while loading, carried out once the window is active.
void ViewerProgram::searchAskedWhileLoading() {
    SearchField* field = m_main->searchField();
    field->takeFocus();
    if (!field->isEnabled())
        return;
    if (!m_searchTyped.isEmpty())
        field->setText(m_searchTyped);
    if (m_searchEntered)
        m_main->searchFullText(field->text());
}

// The main window, not yet loaded nor shown; made once.
void ViewerProgram::createMainWindow() {
    if (m_main)
        return;
    m_main = std::make_unique<frmShockwave2>(m_profile, cAppPath, m_support);
    connect(m_main.get(), &frmShockwave2::activated, this, &ViewerProgram::onMainActivated);
    connect(m_main.get(), &frmShockwave2::restartRequested, this, &ViewerProgram::restart);
    connect(m_main.get(), &frmShockwave2::exitRequested, this, [] { end(0); });
    connect(m_main.get(), &frmShockwave2::closedByUser, this, [] { end(0); });
    // The intro window stays open under the main window; beside a normal one it would show, so it is hidden then.
    connect(m_main.get(), &frmShockwave2::windowKindChanged, this, [this](bool normalWindow) {
        if (!m_intro || m_intro->isVisible() == !normalWindow)
            return;
        m_intro->setVisible(!normalWindow);
        m_main->raise();
        m_main->activateWindow();
    });
    connect(m_main.get(), &frmShockwave2::failed, this, [this](const QString& message) {
        if (m_hook)
            m_hook->report(QStringLiteral("failed"), message);
        desktop::messageBox(message.toStdString(), desktop::Buttons::Ok, desktop::Icon::Critical, kTitle);
    });
    if (m_hook)
        m_hook->attachMain(m_main.get());
    // Its window on the screen is made now too, still hidden: showing it is then only showing it.
    m_main->winId();
}

// Once the home page is shown: the screen into the file, then the end.
void ViewerProgram::captureAndEnd(const QString& file) {
    WebBrowser* browser = m_main->webBrowser();
    connect(
        browser, &WebBrowser::pageLoaded, this,
        [this, file](const QString&, bool) {
            m_main->webBrowser()->whenPainted([this, file] { captureWhenPainted(file, 50); });
        },
        Qt::SingleShotConnection);
}

// The page may reach the screen a frame or two after it has loaded: each try
// waits for the page's next frames first.
void ViewerProgram::captureWhenPainted(const QString& file, int tries) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shot = screen ? screen->grabWindow(0).toImage() : QImage();
    const WebBrowser* browser = m_main->webBrowser();
    if (!showsPage(shot, QRect(browser->mapToGlobal(QPoint(0, 0)), browser->size())) && tries > 1) {
        m_main->webBrowser()->whenPainted([this, file, tries] { captureWhenPainted(file, tries - 1); });
        return;
    }
    if (shot.isNull() || !shot.save(file, "PNG")) {
        std::fprintf(stderr, "qelmview: the screenshot cannot be written to %s\n", file.toLocal8Bit().constData());
        end(1);
    }
    std::printf("qelmview: screenshot of the main window saved to %s\n", file.toLocal8Bit().constData());
    end(0);
}

void ViewerProgram::onMainActivated() {
    if (!m_mainActive) {
        m_mainActive = true;
        QApplication::instance()->removeEventFilter(this);
        if (m_searchAsked)
            searchAskedWhileLoading();
    }
    if (!m_wait)
        return;
    try {
        m_wait->unload();
    } catch (const std::exception& error) {
        fail(readerMessage(error));
    }
    m_wait.release()->deleteLater();
    if (m_hook)
        m_hook->report(QStringLiteral("wait-closed"));
}

void ViewerProgram::restart() {
    cAppPath = restartFolder(viewer::programFolder().string());
    disconnect(m_main.get(), &frmShockwave2::closedByUser, this, nullptr);
    m_main->close();
    const shell::ProcessResult started = shell::startProgram(cAppPath + "qelmview", {});
    if (!started.started) {
        desktop::messageBox(restartFailedMessage(cAppPath + "qelmview", started.error), desktop::Buttons::Ok,
                            desktop::Icon::Critical, kTitle);
        end(1);
    }
    end(0);
}

void ViewerProgram::fail(const std::string& message, const std::string& detail) {
    if (m_hook)
        m_hook->report(QStringLiteral("failed"), QString::fromStdString(message));
    desktop::messageBox(message, desktop::Buttons::Ok, desktop::Icon::Critical, kTitle, detail);
    end(1);
}

} // namespace qelm::viewerui
