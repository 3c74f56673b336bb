// The viewer on the assembled CD, under a virtual display: the intro hands
// over, the main window shows the tree and the home page, tree clicks, links
// and forms of the generated pages lead to their pages, back and forward walk
// the history, and screenshots of the main window are kept.

#include "viewerrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class CoreEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "viewer_e2e_test";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_application;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

struct TreeNodes {
    QString price;     // key of a "Tabela de Preço do Serviço" node
    QString priceCode; // its subgroup code
    QString materials; // key of a "Tabela de Material" node
    QString document;  // key of a node showing a PDF document
};

// The CD as the cd target laid it out, copied elsewhere: the folder must work
// wherever it is, with the catalogue installed and the support class registered.
class ViewerOnCd : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        ASSERT_TRUE(m_temporary.isValid());
        m_cd = m_temporary.filePath(QStringLiteral("cd"));
        m_root = m_temporary.filePath(QStringLiteral("root"));
        copyCd(fs::path(QELM_CD_DIR), fs::path(m_cd.toStdString()));
        ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/system")));
        ASSERT_EQ(
            runTool(m_cd + QStringLiteral("/rgsvr.swd"), {QStringLiteral("/s"), m_cd + QStringLiteral("/halvik.so")}),
            0);
        ASSERT_TRUE(
            QFile::copy(m_cd + QStringLiteral("/dbqelmcd.swd"), m_root + QStringLiteral("/system/dbqelmcd.swd")));
        m_nodes = treeNodes();
        ASSERT_FALSE(m_nodes.price.isEmpty()) << "the sample tree has no price-table node";
        ASSERT_FALSE(m_nodes.materials.isEmpty()) << "the sample tree has no materials node";
        ASSERT_FALSE(m_nodes.document.isEmpty()) << "the sample tree has no PDF document";
    }

    static void copyCd(const fs::path& from, const fs::path& to) {
        ASSERT_TRUE(fs::exists(from / "qelmview")) << "build the cd target first: " << from;
        fs::create_directories(to);
        for (const char* entry : {"qelmview", "halvik.so", "rgsvr.swd", "dbqelmcd.swd", "index.html", "orvetvb.swf",
                                  "arvore", "imagens", "flash", "setup", "utils"}) {
            if (fs::exists(from / entry))
                fs::copy(from / entry, to / entry, fs::copy_options::recursive);
        }
    }

    int runTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QELM_ROOT"), m_root);
        tool.setProcessEnvironment(environment);
        tool.start(program, arguments);
        if (!tool.waitForFinished(60000))
            return -1;
        if (output)
            *output = tool.readAllStandardOutput();
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

    // Nodes to click, read from the viewer's own tree listing.
    TreeNodes treeNodes() {
        QByteArray listing;
        EXPECT_EQ(runTool(m_cd + QStringLiteral("/qelmview"), {QStringLiteral("tree")}, &listing), 0);
        TreeNodes nodes;
        for (const QByteArray& line : listing.split('\n')) {
            const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
            if (fields.size() < 6)
                continue;
            const QString& tag = fields[5];
            if (nodes.price.isEmpty() && tag.startsWith(QLatin1Char('*'))) {
                nodes.price = fields[1];
                nodes.priceCode = tag.mid(1);
            } else if (nodes.materials.isEmpty() && tag.startsWith(QLatin1Char('#'))) {
                nodes.materials = fields[1];
            } else if (nodes.document.isEmpty() && tag.endsWith(QLatin1String(".pdf"))) {
                nodes.document = fields[1];
            }
        }
        return nodes;
    }

    QString screenshotPath(const QString& name) {
        QDir().mkpath(QStringLiteral(QELM_SCREENSHOT_DIR));
        return QStringLiteral(QELM_SCREENSHOT_DIR "/") + name;
    }

    QString stderrFile(const QString& name) { return m_temporary.filePath(name); }

    QTemporaryDir m_temporary;
    QString m_cd;
    QString m_root;
    TreeNodes m_nodes;
};

// The band of the subgroup on the price table page.
const QColor kPriceBand(0x00, 0x00, 0x99);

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
    const QString answer = viewer.ask(QStringLiteral("grab ") + file, QStringLiteral("grabbed"), 30s);
    ASSERT_FALSE(answer.isEmpty()) << viewer.transcript().toStdString();
    std::cout << "screenshot: " << file.toStdString() << std::endl;
    const QImage shot(file);
    ASSERT_EQ(shot.size(), QSize(width, height));
    // The footer band (&H00884400&) runs along the foot of the window.
    EXPECT_EQ(QColor(shot.pixel(width / 2, height - 6)), QColor(0x00, 0x44, 0x88));
    // The browser pane shows a page, not one flat colour.
    QSet<QRgb> colours;
    for (int y = 120; y < height - 40; y += 7)
        for (int x = 280; x < width - 30; x += 7)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << "the browser looks empty in " << file.toStdString();
    int ofPage = 0;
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
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("tree 4"), 60s).isEmpty()) << viewer.transcript().toStdString();
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("main-shown"), 30s).isEmpty()) << viewer.transcript().toStdString();
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("wait-closed"), 30s).isEmpty())
        << viewer.transcript().toStdString();
    ASSERT_TRUE(shows(viewer, QStringLiteral("/index.html")));
}

TEST_F(ViewerOnCd, ClickingThroughTheCatalogueAt1024By768) {
    VirtualDisplay display(1024, 768);
    ASSERT_FALSE(display.name().isEmpty()) << display.error().toStdString();
    ViewerRun viewer(m_cd, m_root, display.name(), stderrFile(QStringLiteral("viewer-1024.log")));
    startAndWaitForMainWindow(viewer, false);
    EXPECT_TRUE(pageText(viewer).contains(QStringLiteral("Bem-vindo")));

    // A price-table node: the subgroup's price table.
    viewer.send(QStringLiteral("click ") + m_nodes.price);
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    EXPECT_TRUE(pageText(viewer).contains(m_nodes.priceCode));
    checkScreenshot(viewer, screenshotPath(QStringLiteral("main-1024x768.png")), 1024, 768, kPriceBand);

    // A materials node: the general index, then one of its links (?CODE?n=1).
    viewer.send(QStringLiteral("click ") + m_nodes.materials);
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tm.html")));
    const QString index = pageText(viewer);
    EXPECT_TRUE(index.contains(QStringLiteral("M000000000")));
    const QString link =
        viewer.ask(QStringLiteral("js (function(){var a=document.querySelector('a[href*=\"?n=1\"]'); if(!a) return '';"
                                  " var h=a.getAttribute('href'); a.click(); return h;})()"),
                   QStringLiteral("js"), 30s);
    const qsizetype question = link.indexOf(QLatin1Char('?'));
    ASSERT_GT(question, 0) << "no materials link on the index: " << link.toStdString();
    const QString code = link.mid(question + 1, 10);
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tm.html?")));
    const QString level1 = pageText(viewer);
    EXPECT_TRUE(level1.contains(code)) << level1.toStdString();
    EXPECT_NE(level1, index);

    // The materials page's search form (GET, iso-8859-1).
    viewer.send(QStringLiteral("js (function(){var f=document.forms[0]; f.elements['busca_desc'].value='areia';"
                               " f.elements['Submit'].click(); return 1;})()"));
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("navigate-complete"), 30s).isEmpty());
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tm.html")));
    const QString found = pageText(viewer);
    EXPECT_TRUE(found.contains(QStringLiteral("RESULTADO DA PESQUISA"))) << found.toStdString();

    // Back (command bar "1") shows the level page again, forward ("2") the search result.
    viewer.send(QStringLiteral("bar 1"));
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("command-bar 1"), 30s).isEmpty());
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tm.html?")));
    EXPECT_EQ(pageText(viewer), level1);
    viewer.send(QStringLiteral("back"));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tm.html")));
    EXPECT_EQ(pageText(viewer), index);
    viewer.send(QStringLiteral("bar 2"));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tm.html?")));
    EXPECT_EQ(pageText(viewer), level1);
    viewer.send(QStringLiteral("forward"));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tm.html")));
    EXPECT_EQ(pageText(viewer), found);

    // The search page (command "3"), its service search by words, and a price link of the result.
    viewer.send(QStringLiteral("bar 3"));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/sm.html")));
    viewer.send(QStringLiteral("js (function(){var f=document.forms[1]; f.elements['desc_servico'].value='concreto';"
                               " f.elements['botao_buscar2'].click(); return 1;})()"));
    ASSERT_FALSE(
        viewer.waitFor([](const QString& l) { return l.contains(QLatin1String("desc_servico=concreto")); }, 30s)
            .isEmpty());
    ASSERT_TRUE(shows(viewer, QStringLiteral("/sm.html")));
    EXPECT_TRUE(pageText(viewer).contains(QStringLiteral("concreto")));
    const QString priceLink =
        viewer.ask(QStringLiteral("js (function(){var a=document.querySelector('a[href^=\"*\"]'); if(!a) return '';"
                                  " var h=a.getAttribute('href'); a.click(); return h;})()"),
                   QStringLiteral("js"), 30s);
    ASSERT_TRUE(priceLink.startsWith(QLatin1String("[\"*"))) << priceLink.toStdString();
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    EXPECT_TRUE(pageText(viewer).contains(priceLink.mid(3, priceLink.size() - 5)));

    // "javascript:parent.print();" prints the shown page; unattended, into a PDF file.
    viewer.send(QStringLiteral("js document.querySelector('a[href=\"javascript:parent.print();\"]').click()"));
    const QString printed = viewer.waitForEvent(QStringLiteral("printed"), 60s);
    ASSERT_TRUE(printed.endsWith(QLatin1String(" ok"))) << viewer.transcript().toStdString();
    QFile pdf(m_root + QStringLiteral("/system/impressao.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    // A document node: the PDF opens in the browser's own viewer.
    viewer.send(QStringLiteral("click ") + m_nodes.document);
    ASSERT_TRUE(shows(viewer, QStringLiteral(".pdf")));

    // Back from the document to the price table; "5" ends the program.
    viewer.send(QStringLiteral("bar 1"));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    viewer.send(QStringLiteral("bar 5"));
    EXPECT_EQ(viewer.waitForExit(30s), 0) << viewer.transcript().toStdString();
}

TEST_F(ViewerOnCd, MainWindowAt800By600) {
    VirtualDisplay display(800, 600);
    ASSERT_FALSE(display.name().isEmpty()) << display.error().toStdString();
    ViewerRun viewer(m_cd, m_root, display.name(), stderrFile(QStringLiteral("viewer-800.log")));
    startAndWaitForMainWindow(viewer, true);
    viewer.send(QStringLiteral("click ") + m_nodes.price);
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    checkScreenshot(viewer, screenshotPath(QStringLiteral("main-800x600.png")), 800, 600, kPriceBand);
    viewer.send(QStringLiteral("quit"));
    EXPECT_EQ(viewer.waitForExit(30s), 0);
}

// What a run on a machine without a person at the screen does: the main window
// with the home page into a file, and the end.
TEST_F(ViewerOnCd, ScreenshotModeSavesTheHomePageAndEnds) {
    VirtualDisplay display(1024, 768);
    ASSERT_FALSE(display.name().isEmpty()) << display.error().toStdString();
    const QString file = screenshotPath(QStringLiteral("home-1024x768.png"));
    QFile::remove(file);
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QELM_VIEWER_SCREENSHOT"), file);
    extra.insert(QStringLiteral("QELM_VIEWER_TEST"), QStringLiteral("0"));
    ViewerRun viewer(m_cd, m_root, display.name(), stderrFile(QStringLiteral("viewer-shot.log")), extra);
    const QString said =
        viewer.waitFor([](const QString& line) { return line.startsWith(QLatin1String("qelmview: screenshot")); }, 90s);
    EXPECT_EQ(said, QStringLiteral("qelmview: screenshot of the main window saved to ") + file);
    EXPECT_EQ(viewer.waitForExit(30s), 0) << viewer.transcript().toStdString();
    std::cout << "screenshot: " << file.toStdString() << std::endl;
    const QImage shot(file);
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    EXPECT_EQ(QColor(shot.pixel(512, 762)), QColor(0x00, 0x44, 0x88));
}

} // namespace
