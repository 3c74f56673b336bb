/*
 * Test driver that exists only when QELM_VIEWER_TEST is set to something other than empty or 0. It
 * reads newline-ended commands from standard input and writes one "qelmview-test:" line per event
 * or answer to standard output. attachIntro and attachMain connect the windows' signals to report
 * and store the windows the commands act on, so commands needing the main window report an error
 * until attachMain has run. Commands act through synthetic mouse events and page scripts, and
 * rectangles are reported in screen coordinates.
 */
#include "testhook.h"
#include "viewerprogram.h"

#include <viewerui/browseractions.h>
#include <viewerui/catalogtreemodel.h>
#include <viewerui/frmshockwave1.h>
#include <viewerui/frmshockwave2.h>
#include <viewerui/movieplayer.h>
#include <viewerui/searchfield.h>
#include <viewerui/treeroles.h>
#include <viewerui/webbrowser.h>

#include <QApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QTreeView>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace qelm::viewerui {

TestHook* TestHook::create(QObject* parent) {
    const QByteArray enabled = qgetenv("QELM_VIEWER_TEST");
    // Returns null when testing is off, so callers must check before attaching.
    return enabled.isEmpty() || enabled == "0" ? nullptr : new TestHook(parent);
}

// Watches file descriptor 0, standard input, for readable data; each wake-up runs readCommands.
TestHook::TestHook(QObject* parent) : QObject(parent), m_input(new QSocketNotifier(0, QSocketNotifier::Read, this)) {
    connect(m_input, &QSocketNotifier::activated, this, &TestHook::readCommands);
}

void TestHook::report(const QString& event, const QString& argument) {
    // Line breaks in the argument are written as a backslash and n, so each report stays on one
    // output line.
    QString line = QStringLiteral("qelmview-test: ") + event;
    if (!argument.isEmpty())
        line += QLatin1Char(' ') + QString(argument).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Flushed at once so a test reading the pipe sees each line without waiting for the buffer to
    // fill.
    std::fflush(stdout);
}

void TestHook::attachIntro(frmShockwave1* intro) {
    m_intro = intro;
    connect(intro->ShockwaveFlash1(), &MoviePlayer::movieLoaded, this, [this](bool ok) {
        report(QStringLiteral("intro-loaded"), ok ? QStringLiteral("ok") : QStringLiteral("failed"));
    });
}

void TestHook::attachMain(frmShockwave2* main) {
    m_main = main;
    WebBrowser* browser = main->webBrowser();
    connect(browser, &WebBrowser::beforeNavigate, this,
            [this](const QString& url) { report(QStringLiteral("before-navigate"), url); });
    connect(browser, &WebBrowser::navigateComplete, this,
            [this](const QString& url) { report(QStringLiteral("navigate-complete"), url); });
    connect(browser, &WebBrowser::pageLoaded, this, [this](const QString& url, bool ok) {
        report(QStringLiteral("page-loaded"), (ok ? QStringLiteral("ok ") : QStringLiteral("failed ")) + url);
    });
    connect(browser, &WebBrowser::pageFailed, this, [this](const QString& url, const QString& error) {
        report(QStringLiteral("page-error"), url + QLatin1Char(' ') + error);
    });
    connect(main, &frmShockwave2::activated, this, [this] { report(QStringLiteral("main-activated")); });
    connect(main, &frmShockwave2::commandReceived, this,
            [this](const QString& command) { report(QStringLiteral("command-bar"), command); });
    connect(main->ShockwaveFlash1(), &MoviePlayer::movieLoaded, this, [this](bool ok) {
        report(QStringLiteral("bar-loaded"), ok ? QStringLiteral("ok") : QStringLiteral("failed"));
    });
    connect(main->browserActions(), &BrowserActions::printed, this, [this](const QString& where, bool ok) {
        report(QStringLiteral("printed"), where + (ok ? QStringLiteral(" ok") : QStringLiteral(" failed")));
    });
    connect(main->browserActions(), &BrowserActions::noticeShown, this,
            [this](const QString& text) { report(QStringLiteral("notice"), text); });
    connect(browser, &WebBrowser::missingDocumentShown, this,
            [this](const QString& url) { report(QStringLiteral("missing-document"), url); });
    connect(browser, &WebBrowser::historyChanged, this, [this](bool back, bool forward) {
        report(QStringLiteral("history"), QStringLiteral("back=%1 forward=%2").arg(int(back)).arg(int(forward)));
    });
    // After each model reset, reports the number of top-level rows.
    connect(main->treeModel(), &QAbstractItemModel::modelReset, this,
            [this] { report(QStringLiteral("tree"), QString::number(m_main->treeModel()->rowCount())); });
}

void TestHook::readCommands() {
    char buffer[4096];
    // One read of at most 4096 bytes; a command split across reads waits in m_pending until its
    // newline arrives.
    const ssize_t got = ::read(0, buffer, sizeof buffer);
    // The browser engine may make standard input non-blocking; a wake-up with
    // nothing to read is no end of input.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (got <= 0) {
        m_input->setEnabled(false); // the test closed its end
        return;
    }
    m_pending.append(buffer, got);
    // Each complete line is removed from m_pending before it runs, so bytes after the last newline
    // stay for the next read; blank lines are skipped.
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        if (!line.isEmpty())
            run(line);
    }
}

void TestHook::run(const QString& line) {
    // The first space-separated word is the command and the rest, inner spaces kept, is the
    // argument. "click vol1" gives command click and argument vol1, and a bare "url" gives an
    // empty argument.
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString argument = line.section(QLatin1Char(' '), 1);
    if (command == QLatin1String("quit"))
        ViewerProgram::end(0);
    // skip clicks the intro movie's element with id pular; without an intro window it falls
    // through to the checks below.
    if (command == QLatin1String("skip") && m_intro) {
        m_intro->ShockwaveFlash1()->runJavaScript(QStringLiteral("document.getElementById('pular').click();"));
        return;
    }
    if (command == QLatin1String("snap")) {
        // snap captures the screen at once, while grab below waits for the page's next paint.
        grab(argument);
        return;
    }
    if (command == QLatin1String("grab")) {
        // The main window's page on the screen first, not a frame behind.
        if (m_main)
            m_main->webBrowser()->whenPainted([this, argument] { grab(argument); });
        else
            grab(argument);
        return;
    }
    // Every command below needs the main window, so before attachMain they only report an error.
    if (!m_main) {
        report(QStringLiteral("error"), QStringLiteral("no main window for ") + command);
        return;
    }
    WebBrowser* browser = m_main->webBrowser();
    if (command == QLatin1String("click")) {
        clickNode(argument);
    } else if (command == QLatin1String("js")) {
        // The result is wrapped in a one-element list because a lone number or string cannot be a
        // JSON document. For example, 3 reports js [3] and an undefined result reports js [null].
        browser->page()->runJavaScript(argument, [this](const QVariant& result) {
            report(QStringLiteral("js"),
                   QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{result}).toJson(QJsonDocument::Compact)));
        });
    } else if (command == QLatin1String("barjs")) {
        m_main->ShockwaveFlash1()->runJavaScript(argument, [this](const QVariant& result) {
            report(QStringLiteral("barjs"),
                   QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{result}).toJson(QJsonDocument::Compact)));
        });
    } else if (command == QLatin1String("bar")) {
        // Clicks the bar movie's button whose data-comando attribute equals the argument.
        m_main->ShockwaveFlash1()->runJavaScript(
            QStringLiteral("document.querySelector('button[data-comando=\"%1\"]').click();").arg(argument));
    } else if (command == QLatin1String("back")) {
        browser->GoBack();
    } else if (command == QLatin1String("forward")) {
        browser->GoForward();
    } else if (command == QLatin1String("url")) {
        report(QStringLiteral("url"), WebPage::addressText(browser->url()));
    } else if (command == QLatin1String("text")) {
        // Reports the page's plain text once the page supplies it, with its line breaks written as
        // \n.
        browser->page()->toPlainText([this](const QString& text) { report(QStringLiteral("text"), text); });
    } else if (command == QLatin1String("print")) {
        m_main->browserActions()->print();
    } else if (command == QLatin1String("title")) {
        report(QStringLiteral("title"), m_main->windowTitle());
    } else if (command == QLatin1String("selected")) {
        const QModelIndexList selected = m_main->tvwListMenu1()->selectionModel()->selectedIndexes();
        // Reports the KeyRole value of the first selected index, or - when nothing is selected.
        report(QStringLiteral("selected"),
               selected.isEmpty() ? QStringLiteral("-") : selected.first().data(KeyRole).toString());
    } else if (command == QLatin1String("focus")) {
        focus(argument);
    } else if (command == QLatin1String("zoom")) {
        // The argument is read as an integer, 0 for a non-number, and the zoom factor that results
        // is reported.
        m_main->browserActions()->zoom(argument.toInt());
        report(QStringLiteral("zoomed"), QString::number(m_main->browserActions()->zoomFactor()));
    } else if (command == QLatin1String("drag")) {
        dragSplitter(argument.toInt());
    } else if (command == QLatin1String("remembered")) {
        // What the window took over from the earlier run.
        report(QStringLiteral("remembered"),
               QStringLiteral("zoom=%1 splitter=%2 offered=%3")
                   .arg(m_main->browserActions()->zoomFactor())
                   .arg(m_main->layout().imgSplitter.left)
                   .arg(m_main->offeredPage().isEmpty() ? QStringLiteral("-") : m_main->offeredPage()));
    } else if (command == QLatin1String("resume")) {
        m_main->resumeLastPage();
    } else if (command == QLatin1String("geometry")) {
        // Reports the bar's place when the argument is bar and the browser's for any other
        // argument, as screen x, y, width and height.
        const QWidget* shown = argument == QLatin1String("bar") ? static_cast<QWidget*>(m_main->ShockwaveFlash1())
                                                                : static_cast<QWidget*>(browser);
        const QRect area(shown->mapToGlobal(QPoint(0, 0)), shown->size());
        report(QStringLiteral("geometry"),
               QStringLiteral("%1 %2 %3 %4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()));
    } else if (!runWindowCommand(command, argument)) {
        // Reached only when runWindowCommand does not know the command either.
        report(QStringLiteral("error"), QStringLiteral("unknown command ") + command);
    }
}

// What the window around the page shows: the search field, the tree pane, the window's kind.
bool TestHook::runWindowCommand(const QString& command, const QString& argument) {
    // Writes a rectangle as x, y, width and height separated by spaces, as the geometry report
    // also does.
    const auto rectText = [](const QRect& r) {
        return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    if (command == QLatin1String("field")) {
        report(QStringLiteral("field"), m_main->searchField()->text());
    } else if (command == QLatin1String("hint")) {
        // Empty when no hint is visible.
        report(QStringLiteral("hint"), m_main->searchField()->shownHint());
    } else if (command == QLatin1String("window")) {
        // The window's frame (title bar included) and its inner area, on the screen.
        report(QStringLiteral("window"),
               (m_main->isNormalWindow() ? QStringLiteral("normal ") : QStringLiteral("maximised ")) +
                   rectText(m_main->frameGeometry()) + QLatin1Char(' ') + rectText(m_main->geometry()));
    } else if (command == QLatin1String("tree-row")) {
        // The tree's visible area, and the row of its current node, on the screen.
        QTreeView* tree = m_main->tvwListMenu1();
        QWidget* viewport = tree->viewport();
        const QRect area(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
        // The current row's rectangle is in viewport coordinates, so it is mapped to the screen
        // from the viewport, not from the tree.
        const QRect row = tree->visualRect(tree->currentIndex());
        report(QStringLiteral("tree-row"),
               rectText(area) + QLatin1Char(' ') + rectText(QRect(viewport->mapToGlobal(row.topLeft()), row.size())));
    } else if (command == QLatin1String("expanded")) {
        const QModelIndex node = m_main->treeModel()->indexOfKey(argument);
        report(QStringLiteral("expanded"),
               argument + (m_main->tvwListMenu1()->isExpanded(node) ? QStringLiteral(" 1") : QStringLiteral(" 0")));
    } else if (command == QLatin1String("strip")) {
        // The header strip above the tree and the restart picture at its end, on the screen.
        const MainLayout& l = m_main->layout();
        // The layout holds twips. The tree pane's corner is placed in the window, the strip is
        // offset from the pane and the restart picture from the strip, each converted to pixels
        // before adding.
        const QPoint pane =
            m_main->mapToGlobal(QPoint(twipsToPixels(l.tvTreeView.left), twipsToPixels(l.tvTreeView.top)));
        const QRect strip(pane + QPoint(twipsToPixels(l.Picture5.left), twipsToPixels(l.Picture5.top)),
                          QSize(twipsToPixels(l.Picture5.width), twipsToPixels(l.Picture5.height)));
        const QRect restart(strip.topLeft() + QPoint(twipsToPixels(l.Image1.left), twipsToPixels(l.Image1.top)),
                            QSize(twipsToPixels(l.Image1.width), twipsToPixels(l.Image1.height)));
        report(QStringLiteral("strip"), rectText(strip) + QLatin1Char(' ') + rectText(restart));
    } else {
        // false lets run report the command as unknown.
        return false;
    }
    return true;
}

void TestHook::clickNode(const QString& key) {
    QTreeView* tree = m_main->tvwListMenu1();
    const QModelIndex index = m_main->treeModel()->indexOfKey(key);
    if (!index.isValid()) {
        report(QStringLiteral("error"), QStringLiteral("no node ") + key);
        return;
    }
    // Ancestors are expanded first; a node under a collapsed branch has no visual rectangle to
    // click.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        tree->expand(parent);
    tree->scrollTo(index);
    const QRect place = tree->visualRect(index);
    // Just right of the picture: on the node's text, as a person clicks it.
    const QPointF at(place.left() + 24, place.center().y());
    QWidget* viewport = tree->viewport();
    const QPointF global = viewport->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Press and release are sent straight to the viewport and handled before sendEvent returns, so
    // the click has taken effect when clicked is reported.
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &release);
    report(QStringLiteral("clicked"), key);
}

// The splitter bar pressed, moved by dx pixels and let go, as by the mouse.
void TestHook::dragSplitter(int dx) {
    // childAt is given a window point 1 pixel right of the bar's left edge and 20 below its top.
    // The events then use (1, 20) in the found widget's own coordinates.
    const TwipRect& bar = m_main->layout().imgSplitter;
    const QPoint inside(twipsToPixels(bar.left) + 1, twipsToPixels(bar.top) + 20);
    QWidget* splitter = m_main->childAt(inside);
    if (!splitter) {
        report(QStringLiteral("error"), QStringLiteral("no splitter bar"));
        return;
    }
    const QPointF from(1, 20);
    const QPointF to(1 + dx, 20);
    QMouseEvent press(QEvent::MouseButtonPress, from, splitter->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The move has no button of its own but LeftButton held, as in a real drag.
    QMouseEvent move(QEvent::MouseMove, to, splitter->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, to, splitter->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(splitter, &press);
    QApplication::sendEvent(splitter, &move);
    QApplication::sendEvent(splitter, &release);
    // Reports the layout's splitter left value after the drag, so the test can see whether it
    // moved.
    report(QStringLiteral("dragged"), QString::number(m_main->layout().imgSplitter.left));
}

void TestHook::focus(const QString& what) {
    QWidget* widget = nullptr;
    if (what.section(QLatin1Char(' '), 0, 0) == QLatin1String("tree")) {
        QTreeView* tree = m_main->tvwListMenu1();
        const QString key = what.section(QLatin1Char(' '), 1);
        // tree with no key targets vol1 but moves the current row there only if the tree has none
        // yet, while tree KEY always moves it to KEY.
        const QModelIndex index = m_main->treeModel()->indexOfKey(key.isEmpty() ? QStringLiteral("vol1") : key);
        if (!index.isValid()) {
            report(QStringLiteral("error"), QStringLiteral("no node ") + key);
            return;
        }
        if (!key.isEmpty() || !tree->currentIndex().isValid()) {
            for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
                tree->expand(parent);
            // NoUpdate moves the current index without selecting the node.
            tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            tree->scrollTo(index);
        }
        widget = tree;
    } else if (what == QLatin1String("browser")) {
        widget = m_main->webBrowser()->focusProxy() ? m_main->webBrowser()->focusProxy() : m_main->webBrowser();
    }
    if (!widget) {
        report(QStringLiteral("error"), QStringLiteral("nothing to focus: ") + what);
        return;
    }
    // Activated first: a widget in an inactive window gets focus only when that window next
    // becomes active.
    m_main->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
    report(QStringLiteral("focused"), what);
}

void TestHook::grab(const QString& file) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // grabWindow(0) captures the whole primary screen, not just the viewer. With no screen, the
    // null pixmap fails to save and an error is reported with size 0x0.
    const QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
    const bool saved = shot.save(file, "PNG");
    report(saved ? QStringLiteral("grabbed") : QStringLiteral("error"),
           file + QStringLiteral(" %1x%2").arg(shot.width()).arg(shot.height()));
}

} // namespace qelm::viewerui
