// Browsing as a reader does it, with real keys, wheel and mouse on a virtual
// display: a page opened anew starts at its top and Voltar/Avançar bring each
// page back where it was left; Ctrl with the wheel zooms every page after it
// and is remembered; Voltar and Avançar are greyed out and do nothing while
// there is nowhere to go; a missing document shows a page of ours; and the
// print dialog prints a price table into the PDF file chosen last time, as
// text fitted to the paper, and says so. Screenshots are kept.

#include "viewerfixture.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QThread>

#include <iostream>

namespace {

// The value a script gives in the page shown (the hook answers "[value]").
QJsonValue pageValue(ViewerRun& viewer, const QString& script) {
    const QJsonArray answer =
        QJsonDocument::fromJson(viewer.ask(QStringLiteral("js ") + script, QStringLiteral("js"), 30s).toUtf8()).array();
    return answer.isEmpty() ? QJsonValue() : answer.first();
}

QJsonValue barValue(ViewerRun& viewer, const QString& script) {
    const QJsonArray answer =
        QJsonDocument::fromJson(viewer.ask(QStringLiteral("barjs ") + script, QStringLiteral("barjs"), 30s).toUtf8())
            .array();
    return answer.isEmpty() ? QJsonValue() : answer.first();
}

// How far the page shown is scrolled down, once it has stopped moving
// (the keys scroll smoothly).
int settledScroll(ViewerRun& viewer) {
    int last = -1;
    for (int tries = 0; tries < 40; ++tries) {
        const int now = pageValue(viewer, QStringLiteral("Math.round(window.scrollY)")).toInt(-1);
        if (now == last)
            return now;
        last = now;
        QThread::msleep(250);
    }
    return last;
}

// Waits until the page shown is scrolled to y (give or take a pixel).
::testing::AssertionResult scrolledTo(ViewerRun& viewer, int y) {
    int now = -1;
    for (int tries = 0; tries < 60; ++tries) {
        now = pageValue(viewer, QStringLiteral("Math.round(window.scrollY)")).toInt(-1);
        if (std::abs(now - y) <= 1)
            return ::testing::AssertionSuccess();
        QThread::msleep(250);
    }
    return ::testing::AssertionFailure() << "the page is scrolled to " << now << " instead of " << y;
}

QRect placeOf(ViewerRun& viewer, const QString& what) {
    const QStringList numbers =
        viewer.ask(QStringLiteral("geometry ") + what, QStringLiteral("geometry"), 30s).split(QLatin1Char(' '));
    if (numbers.size() != 4)
        return {};
    return QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
}

class ViewerBrowsing : public ViewerOnCdWithInput {
protected:
    void SetUp() override {
        ViewerOnCdWithInput::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_GE(m_nodes.prices.size(), 2u);
        ASSERT_FALSE(m_nodes.documents.empty());
        m_config = m_temporary.filePath(QStringLiteral("config"));
        ASSERT_TRUE(QDir().mkpath(m_config));
    }

    // The viewer with its settings in a folder of the test's own; attended
    // (its print dialog shows) when asked.
    void start(int width, int height, const QString& log, bool attended = false) {
        m_display.emplace(width, height);
        ASSERT_FALSE(m_display->name().isEmpty()) << m_display->error().toStdString();
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
        if (attended)
            extra.insert(QStringLiteral("QELM_UNATTENDED"), QStringLiteral("0"));
        m_viewer.emplace(m_cd, m_root, m_display->name(), stderrFile(log), extra);
        startAndWaitForMainWindow(*m_viewer, true);
    }

    QSettings settings() const {
        return QSettings(m_config + QStringLiteral("/qelm/qelmview.conf"), QSettings::IniFormat);
    }

    void focusBrowser() {
        m_viewer->send(QStringLiteral("focus browser"));
        ASSERT_FALSE(m_viewer->waitForEvent(QStringLiteral("focused"), 30s).isEmpty());
    }

    void quit() {
        m_viewer->send(QStringLiteral("quit"));
        EXPECT_EQ(m_viewer->waitForExit(30s), 0);
    }

    QString m_config;
};

// The price table of one subgroup scrolled to its end, then the price table of
// another: the second opens at its top, heading in view. Voltar brings the
// first back to its end, Avançar the second back to where it was left.
TEST_F(ViewerBrowsing, NewPagesOpenAtTheirTopAndHistoryReturnsWhereEachWasLeft) {
    ASSERT_NO_FATAL_FAILURE(start(800, 600, QStringLiteral("viewer-scroll.log")));
    ViewerRun& viewer = *m_viewer;
    viewer.send(QStringLiteral("click ") + m_nodes.prices[0].key);
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    ASSERT_NO_FATAL_FAILURE(focusBrowser());
    // Zoomed in until the table is longer than the window.
    for (int i = 0;
         i < 6 &&
         pageValue(viewer, QStringLiteral("document.documentElement.scrollHeight - innerHeight")).toInt() < 150;
         ++i)
        ASSERT_TRUE(pressKeys(m_display->name(), {QStringLiteral("ctrl+equal")}));
    ASSERT_TRUE(pressKeys(m_display->name(), {QStringLiteral("End")}));
    const int firstLeftAt = settledScroll(viewer);
    ASSERT_GT(firstLeftAt, 100) << "the price table does not scroll";

    viewer.send(QStringLiteral("click ") + m_nodes.prices[1].key);
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    EXPECT_TRUE(pageText(viewer).contains(m_nodes.prices[1].tag.mid(1)));
    EXPECT_TRUE(scrolledTo(viewer, 0)) << "the new price table did not open at its top";
    // Its heading is on the screen.
    const QJsonValue headingTop =
        pageValue(viewer, QStringLiteral("(function(){ var t = [...document.querySelectorAll('td')].find(function(c){"
                                         " return /TABELA DE PREÇOS/.test(c.textContent) && !c.querySelector('td'); });"
                                         " return t ? Math.round(t.getBoundingClientRect().top) : -1; })()"));
    EXPECT_GE(headingTop.toInt(-1), 0);
    EXPECT_LT(headingTop.toInt(-1), 400);
    checkScreenshot(viewer, screenshotPath(QStringLiteral("new-page-at-top-800x600.png")), 800, 600, kPriceBand);

    ASSERT_NO_FATAL_FAILURE(focusBrowser());
    ASSERT_TRUE(pressKeys(m_display->name(), {QStringLiteral("Next")}));
    const int secondLeftAt = settledScroll(viewer);
    ASSERT_GT(secondLeftAt, 50);
    ASSERT_NE(secondLeftAt, firstLeftAt);

    viewer.send(QStringLiteral("bar 1"));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    EXPECT_TRUE(pageText(viewer).contains(m_nodes.prices[0].tag.mid(1)));
    EXPECT_TRUE(scrolledTo(viewer, firstLeftAt)) << "Voltar";
    viewer.send(QStringLiteral("bar 2"));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    EXPECT_TRUE(pageText(viewer).contains(m_nodes.prices[1].tag.mid(1)));
    EXPECT_TRUE(scrolledTo(viewer, secondLeftAt)) << "Avançar";
    quit();
}

// Ctrl and the mouse wheel over a price table zoom it; the next page shows at
// the same zoom, which is the zoom kept for the next run.
TEST_F(ViewerBrowsing, WheelZoomStaysOnTheNextPageAndIsKept) {
    ASSERT_NO_FATAL_FAILURE(start(1024, 768, QStringLiteral("viewer-wheel.log")));
    ViewerRun& viewer = *m_viewer;
    viewer.send(QStringLiteral("click ") + m_nodes.prices[0].key);
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    const double plainWidth = pageValue(viewer, QStringLiteral("window.innerWidth")).toDouble();
    ASSERT_GT(plainWidth, 0);

    const QRect browser = placeOf(viewer, QStringLiteral("browser"));
    ASSERT_TRUE(xdotool(m_display->name(),
                        {QStringLiteral("mousemove"), QString::number(browser.center().x()),
                         QString::number(browser.center().y()), QStringLiteral("keydown"), QStringLiteral("ctrl"),
                         QStringLiteral("click"), QStringLiteral("4"), QStringLiteral("click"), QStringLiteral("4"),
                         QStringLiteral("keyup"), QStringLiteral("ctrl")}));
    EXPECT_TRUE(viewer.ask(QStringLiteral("remembered"), QStringLiteral("remembered"), 30s)
                    .startsWith(QStringLiteral("zoom=1.25 ")));

    viewer.send(QStringLiteral("click ") + m_nodes.prices[1].key);
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    // The page's own width in its pixels: 1.25 times fewer of them across the same browser.
    const double zoomedWidth = pageValue(viewer, QStringLiteral("window.innerWidth")).toDouble();
    EXPECT_NEAR(plainWidth / zoomedWidth, 1.25, 0.02);
    quit();
    EXPECT_DOUBLE_EQ(settings().value(QStringLiteral("pagina/zoom")).toDouble(), 1.25);
}

// At the home page Voltar and Avançar are greyed out, and a click on Voltar
// does nothing; once a page was opened Voltar looks like Pesquisar and goes back.
TEST_F(ViewerBrowsing, VoltarAndAvancarAreGreyedOutWithNowhereToGo) {
    ASSERT_NO_FATAL_FAILURE(start(1024, 768, QStringLiteral("viewer-bar.log")));
    ViewerRun& viewer = *m_viewer;
    const QRect bar = placeOf(viewer, QStringLiteral("bar"));
    ASSERT_FALSE(bar.isEmpty());
    // A spot of each button's ground, above its label: its middle, just under its top edge.
    const QJsonArray buttons =
        barValue(viewer, QStringLiteral("[...document.querySelectorAll('button')].map(function(b){ var r ="
                                        " b.getBoundingClientRect(); return [r.left + r.width / 2, r.top + 3]; })"))
            .toArray();
    ASSERT_EQ(buttons.size(), 4);
    const auto spot = [&](int button) {
        const QJsonArray place = buttons[button].toArray();
        return QPoint(bar.left() + int(place[0].toDouble()), bar.top() + int(place[1].toDouble()));
    };
    const auto colourAt = [&](const QString& name, const QPoint& at) {
        const QString file = screenshotPath(name);
        EXPECT_FALSE(viewer.ask(QStringLiteral("snap ") + file, QStringLiteral("grabbed"), 30s).isEmpty());
        return QColor(QImage(file).pixel(at));
    };

    const QColor search = colourAt(QStringLiteral("bar-home.png"), spot(2));
    const QColor back = colourAt(QStringLiteral("bar-home.png"), spot(0));
    const QColor forward = colourAt(QStringLiteral("bar-home.png"), spot(1));
    EXPECT_NE(back, search) << "Voltar looks enabled at the home page";
    EXPECT_NE(forward, search) << "Avançar looks enabled at the home page";
    ASSERT_TRUE(clickAt(m_display->name(), spot(0).x(), spot(0).y() + 5));
    EXPECT_TRUE(viewer.waitForEvent(QStringLiteral("command-bar 1"), 3s).isEmpty()) << "a greyed Voltar was obeyed";
    // The mouse away from the buttons, so that none is drawn lit.
    ASSERT_TRUE(
        xdotool(m_display->name(), {QStringLiteral("mousemove"), QStringLiteral("500"), QStringLiteral("400")}));

    viewer.send(QStringLiteral("click ") + m_nodes.prices[0].key);
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    QThread::msleep(1000); // the bar's buttons are redrawn
    EXPECT_EQ(colourAt(QStringLiteral("bar-page.png"), spot(0)), search) << "Voltar still looks disabled";
    EXPECT_EQ(colourAt(QStringLiteral("bar-page.png"), spot(1)), forward) << "Avançar looks enabled";
    ASSERT_TRUE(clickAt(m_display->name(), spot(0).x(), spot(0).y() + 5));
    EXPECT_FALSE(viewer.waitForEvent(QStringLiteral("command-bar 1"), 30s).isEmpty());
    EXPECT_TRUE(shows(viewer, QStringLiteral("/index.html")));
    quit();
}

// A document whose file is gone: a page of ours names it and asks for the CD,
// under the document's address; Voltar and Avançar pass over it as a step.
TEST_F(ViewerBrowsing, MissingDocumentShowsAPageOfOursAskingForTheCd) {
    const TreeEntry& document = m_nodes.documents[0];
    ASSERT_TRUE(QFile::remove(document.tag)) << document.tag.toStdString();
    ASSERT_NO_FATAL_FAILURE(start(1024, 768, QStringLiteral("viewer-missing.log")));
    ViewerRun& viewer = *m_viewer;
    viewer.send(QStringLiteral("click ") + document.key);
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("missing-document"), 60s).isEmpty())
        << viewer.transcript().toStdString();
    const QString text = pageText(viewer);
    for (const QString& wanted : {QStringLiteral("Documento não encontrado"), document.text,
                                  document.tag.section(QLatin1Char('/'), -1), QStringLiteral("Insira o CD")})
        EXPECT_TRUE(text.contains(wanted)) << wanted.toStdString() << " not in:\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("ERR_FILE_NOT_FOUND"))) << text.toStdString();
    EXPECT_TRUE(viewer.ask(QStringLiteral("url"), QStringLiteral("url"), 30s).endsWith(QStringLiteral(".pdf")));
    // The page reaches the screen a little after its text is there.
    const QString shot = screenshotPath(QStringLiteral("missing-document-1024x768.png"));
    const QColor ground(0xEE, 0xEE, 0xEE);
    for (int tries = 0; tries < 20; ++tries) {
        ASSERT_FALSE(viewer.ask(QStringLiteral("grab ") + shot, QStringLiteral("grabbed"), 30s).isEmpty());
        if (QColor(QImage(shot).pixel(600, 700)) == ground)
            break;
        QThread::msleep(500);
    }
    checkScreenshot(viewer, shot, 1024, 768, ground);

    viewer.send(QStringLiteral("bar 1"));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/index.html")));
    viewer.send(QStringLiteral("bar 2"));
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("missing-document"), 60s).isEmpty());
    const QString again = pageText(viewer);
    EXPECT_TRUE(again.contains(QStringLiteral("Documento não encontrado")) && again.contains(document.text))
        << again.toStdString();
    quit();
}

// Ctrl+P with a person at the screen: the print dialog proposes the PDF file
// printed to last time, Enter prints into it, and the reader is told. The
// file's text is text (the whole heading, the subgroup's code) and the table
// fits the paper's width inside its margins.
TEST_F(ViewerBrowsing, PrintDialogPrintsThePriceTableAsTextIntoTheFileChosenLast) {
    for (const char* tool : {"pdftotext", "pdftoppm", "pdfinfo"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QELM_MISSING_TOOL(tool, "poppler-utils");
    const QString chosen = m_temporary.filePath(QStringLiteral("tabela escolhida.pdf"));
    settings().setValue(QStringLiteral("impressao/arquivo"), chosen);
    settings().sync();
    ASSERT_NO_FATAL_FAILURE(start(1280, 800, QStringLiteral("viewer-print-dialog.log"), true));
    ViewerRun& viewer = *m_viewer;
    viewer.send(QStringLiteral("click ") + m_nodes.price);
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    ASSERT_NO_FATAL_FAILURE(focusBrowser());
    ASSERT_TRUE(pressKeys(m_display->name(), {QStringLiteral("ctrl+p")}));
    QThread::sleep(3); // the dialog comes up
    const QString dialogShot = screenshotPath(QStringLiteral("print-dialog-1280x800.png"));
    EXPECT_FALSE(viewer.ask(QStringLiteral("snap ") + dialogShot, QStringLiteral("grabbed"), 30s).isEmpty());
    ASSERT_TRUE(pressKeys(m_display->name(), {QStringLiteral("Return")}));
    const QString printed = viewer.waitForEvent(QStringLiteral("printed"), 60s);
    ASSERT_EQ(printed, QStringLiteral("qelmview-test: printed ") + chosen + QStringLiteral(" ok"))
        << viewer.transcript().toStdString();
    EXPECT_FALSE(viewer.waitForEvent(QStringLiteral("notice Impressão concluída: ") + chosen, 10s).isEmpty());

    const QString text = pdfText(chosen);
    for (const QString& wanted :
         {QStringLiteral("TABELA DE PREÇOS DO SERVIÇO"), QStringLiteral("Impresso em "), m_nodes.priceCode})
        EXPECT_TRUE(text.contains(wanted)) << wanted.toStdString() << " not in:\n" << text.toStdString();
    std::cout << "printed file: " << QFileInfo(chosen).size() << " bytes" << std::endl;
    EXPECT_LT(QFileInfo(chosen).size(), 1024 * 1024) << "the printed page is a picture";

    // Nothing printed in the margins: the table fits the paper's width.
    const QString png = screenshotPath(QStringLiteral("printed-price-table-dialog.png"));
    const QImage page = firstPage(chosen, png, 72);
    ASSERT_FALSE(page.isNull());
    std::cout << "screenshot: " << png.toStdString() << std::endl;
    int left = page.width();
    int right = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    const int centimetre = 28; // at 72 dots per inch
    EXPECT_GE(left, centimetre);
    EXPECT_LE(right, page.width() - centimetre);
    EXPECT_EQ(settings().value(QStringLiteral("impressao/arquivo")).toString(), chosen);
    quit();
}

} // namespace
