/*
 * Shared helpers for the viewer's end-to-end tests. They keep one QCoreApplication for the whole
 * run, wait on the viewer's test event lines, judge screenshots, give real input through xdotool
 * on a virtual display, and read text and pictures from PDF files with poppler's tools. Most
 * helpers reach the viewer through ViewerRun's ask, send and wait calls, each with its own time
 * limit. startAndWaitForMainWindow waits through the startup events in the order the viewer
 * reports them. shownPage and settlesOn then compare what the window shows against an expected
 * page.
 */
#include "viewerfixture.h"

#include <QCoreApplication>
#include <QImage>
#include <QSet>
#include <QThread>

#include <iostream>
#include <memory>

namespace {

// A gtest global environment that holds one QCoreApplication from before the first test to after
// the last, so QProcess and other Qt objects have an application in every test.
class CoreEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        // These are static because QCoreApplication keeps referring to argc and argv for its whole
        // life; locals would be gone once SetUp returned.
        static int argc = 1;
        static char name[] = "viewer_e2e_test";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_application;
};

// Registering during static initialisation hands the environment to gtest, which owns and deletes
// it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

} // namespace

QString pageText(ViewerRun& viewer) {
    return viewer.ask(QStringLiteral("text"), QStringLiteral("text"), 30s);
}

// Waits for the browser to have finished showing a page whose address ends in name.
::testing::AssertionResult shows(ViewerRun& viewer, const QString& name) {
    const QString line = viewer.waitFor(
        [&](const QString& l) {
            return l.startsWith(QLatin1String("qelmview-test: page-loaded ok ")) && l.endsWith(name);
        },
        60s);
    if (line.isEmpty())
        return ::testing::AssertionFailure() << "no page " << name.toStdString() << " was shown; events:\n"
                                             << viewer.transcript().toStdString();
    return ::testing::AssertionSuccess();
}

// A screenshot of the whole screen (the maximised main window) that shows the
// window's bands and, in the browser, the page with a colour of its own.
void checkScreenshot(ViewerRun& viewer, const QString& file, int width, int height, const QColor& pageColour) {
    // These are ASSERTs inside a helper, so a failed grab or a wrong size ends only this function;
    // the caller goes on unless it checks for a fatal failure.
    const QString answer = viewer.ask(QStringLiteral("grab ") + file, QStringLiteral("grabbed"), 30s);
    ASSERT_FALSE(answer.isEmpty()) << viewer.transcript().toStdString();
    std::cout << "screenshot: " << file.toStdString() << std::endl;
    const QImage shot(file);
    ASSERT_EQ(shot.size(), QSize(width, height));
    // The footer band (&H00884400&) runs along the foot of the window.
    EXPECT_EQ(QColor(shot.pixel(width / 2, height - 6)), QColor(0x00, 0x44, 0x88));
    // The browser pane shows a page, not one flat colour.
    QSet<QRgb> colours;
    // Sampling every 7th pixel from x 280 and y 120, stopping 30 and 40 pixels short of the edges,
    // gives about 102 by 87 samples on a 1024x768 shot. Nine or more distinct colours means
    // something is drawn.
    for (int y = 120; y < height - 40; y += 7)
        for (int x = 280; x < width - 30; x += 7)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << "the browser looks empty in " << file.toStdString();
    int ofPage = 0;
    // Exact matches of pageColour, counted pixel by pixel. 2000 is, for example, a patch 100 wide
    // and 20 tall.
    for (int y = 100; y < height - 30; ++y)
        for (int x = 260; x < width - 20; ++x)
            ofPage += QColor(shot.pixel(x, y)) == pageColour;
    EXPECT_GT(ofPage, 2000) << "the browser does not show the page expected in " << file.toStdString();
}

void startAndWaitForMainWindow(ViewerRun& viewer, bool skipIntro) {
    ASSERT_TRUE(viewer.started());
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("intro-loaded ok"), 60s).isEmpty())
        << viewer.transcript().toStdString();
    if (skipIntro)
        viewer.send(QStringLiteral("skip"));
    // The intro hands over by itself (or at once when skipped) with a command other than "Exit".
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("intro-command play"), 60s).isEmpty())
        << viewer.transcript().toStdString();
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("wait-shown"), 30s).isEmpty()) << viewer.transcript().toStdString();
    // Each event must arrive within its own limit after the one before. ASSERT stops at the first
    // event missing and prints the transcript so far.
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("tree 4"), 60s).isEmpty()) << viewer.transcript().toStdString();
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("main-shown"), 30s).isEmpty()) << viewer.transcript().toStdString();
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("wait-closed"), 30s).isEmpty())
        << viewer.transcript().toStdString();
    ASSERT_TRUE(shows(viewer, QStringLiteral("/index.html")));
}

bool hasXdotool() {
    return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

namespace {

// DISPLAY is set for each call, so xdotool acts on the test's virtual display. Success needs a
// normal exit with code 0 within 30 seconds.
bool runXdotool(const QString& display, const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace

bool xdotool(const QString& display, const QStringList& arguments) {
    return runXdotool(display, arguments);
}

// The keys follow "key --delay N". ["alt+Left", "Return"] with the default runs "xdotool key
// --delay 60 alt+Left Return".
bool pressKeys(const QString& display, const QStringList& keys, int delayMilliseconds) {
    return runXdotool(
        display,
        QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delayMilliseconds)} + keys);
}

bool clickAt(const QString& display, int x, int y) {
    return runXdotool(display, {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                QStringLiteral("click"), QStringLiteral("1")});
}

// Three separate asks, so the page can change between them; settlesOn makes up for this by asking
// again until all three agree.
ShownPage shownPage(ViewerRun& viewer) {
    ShownPage page;
    page.url = viewer.ask(QStringLiteral("url"), QStringLiteral("url"), 30s);
    page.text = pageText(viewer);
    page.selected = viewer.ask(QStringLiteral("selected"), QStringLiteral("selected"), 30s);
    return page;
}

::testing::AssertionResult settlesOn(ViewerRun& viewer, const ShownPage& page, std::chrono::seconds timeout) {
    // Polls every 250 ms until the deadline. For an address ending in ".pdf", the text is left out
    // of the comparison. The failure message cuts texts to 160 characters and the transcript to
    // its last 3000.
    const auto deadline = ViewerRun::Clock::now() + timeout;
    ShownPage now;
    do {
        now = shownPage(viewer);
        const bool document = page.url.endsWith(QLatin1String(".pdf"));
        if (now.url == page.url && (document || now.text == page.text) && now.selected == page.selected)
            return ::testing::AssertionSuccess();
        QThread::msleep(250);
    } while (ViewerRun::Clock::now() < deadline);
    return ::testing::AssertionFailure() << "the viewer shows " << now.url.toStdString() << " (tree "
                                         << now.selected.toStdString() << ", text " << now.text.left(160).toStdString()
                                         << ")\ninstead of " << page.url.toStdString() << " (tree "
                                         << page.selected.toStdString() << ", text "
                                         << page.text.left(160).toStdString() << ")\nlast events:\n"
                                         << viewer.transcript().right(3000).toStdString();
}

// An unreadable file gives an empty string, the same as an empty file.
QString fileText(const QString& file) {
    QFile text(file);
    return text.open(QIODevice::ReadOnly) ? QString::fromUtf8(text.readAll()) : QString();
}

// "-" makes pdftotext write to standard output. A failure or a run past 60 seconds gives an empty
// string.
QString pdfText(const QString& file) {
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// NFKC spells ligatures such as "ﬁ" as "fi"; simplified folds runs of whitespace into single
// blanks before the split.
QStringList wordsOf(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QImage firstPage(const QString& pdf, const QString& png, int dpi) {
    // The stem drops the last four characters, so png is expected to end in ".png". With
    // -singlefile, pdftoppm writes stem plus ".png" with no page number, which is the file read
    // back.
    const QString stem = png.left(png.size() - 4);
    QProcess tool;
    tool.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, stem});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    return QImage(png);
}
