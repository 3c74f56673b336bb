#pragma once

// What the end-to-end tests of the viewer share: the CD as the cd target laid
// it out, copied to a folder of the test's own with the catalogue installed
// and the support class registered; the nodes of its tree worth clicking; and
// waiting for the pages the viewer shows.

#include "viewerrun.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <testsupport/missingtool.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

// A node of the tree with an action: its key, text and tag.
struct TreeEntry {
    QString key;
    QString text;
    QString tag;
};

struct TreeNodes {
    QString price;                    // key of a "Tabela de Preço do Serviço" node
    QString priceCode;                // its subgroup code
    QString materials;                // key of a "Tabela de Material" node
    QString document;                 // key of a node showing a PDF document
    QString drawingGroup;             // key of the first "Desenho Padrão" group
    std::vector<TreeEntry> prices;    // every price-table node, in tree order
    std::vector<TreeEntry> documents; // every PDF document node, in tree order
};

// Starts the viewer and waits for the main window with the home page.
void startAndWaitForMainWindow(ViewerRun& viewer, bool skipIntro);

// The CD as the cd target laid it out, copied elsewhere: the folder must work
// wherever it is, with the catalogue installed and the support class registered.
class ViewerOnCd : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QELM_MISSING_TOOL("Xvfb", "xvfb");
        ASSERT_TRUE(m_temporary.isValid());
        m_cd = m_temporary.filePath(QStringLiteral("cd"));
        m_root = m_temporary.filePath(QStringLiteral("root"));
        copyCd(std::filesystem::path(QELM_CD_DIR), std::filesystem::path(m_cd.toStdString()));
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

    static void copyCd(const std::filesystem::path& from, const std::filesystem::path& to) {
        ASSERT_TRUE(std::filesystem::exists(from / "qelmview")) << "build the cd target first: " << from;
        std::filesystem::create_directories(to);
        for (const char* entry : {"qelmview", "halvik.so", "rgsvr.swd", "dbqelmcd.swd", "index.html", "orvetvb.swf",
                                  "arvore", "imagens", "flash", "setup", "utils"}) {
            if (std::filesystem::exists(from / entry))
                std::filesystem::copy(from / entry, to / entry, std::filesystem::copy_options::recursive);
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
            if (nodes.drawingGroup.isEmpty() && tag.isEmpty() && fields[2] == QStringLiteral("Desenho Padrão"))
                nodes.drawingGroup = fields[1];
            if (tag.startsWith(QLatin1Char('*')))
                nodes.prices.push_back({fields[1], fields[2], tag});
            else if (tag.endsWith(QLatin1String(".pdf")))
                nodes.documents.push_back({fields[1], fields[2], tag});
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

    // Starts the viewer on a virtual display of its own and waits for its main
    // window (after the intro unless skipIntro): m_viewer on m_display, until
    // the test ends.
    void startOnDisplay(int width, int height, const QString& stderrName, bool skipIntro) {
        m_display.emplace(width, height);
        ASSERT_FALSE(m_display->name().isEmpty()) << m_display->error().toStdString();
        m_viewer.emplace(m_cd, m_root, m_display->name(), stderrFile(stderrName));
        startAndWaitForMainWindow(*m_viewer, skipIntro);
    }
    void TearDown() override {
        m_viewer.reset();
        m_display.reset();
    }

    QTemporaryDir m_temporary;
    QString m_cd;
    QString m_root;
    TreeNodes m_nodes;
    std::optional<VirtualDisplay> m_display;
    std::optional<ViewerRun> m_viewer;
};

// The band of the subgroup on the price table page.
inline const QColor kPriceBand(0x00, 0x00, 0x99);

// The text of the page shown (the browser's plain text).
QString pageText(ViewerRun& viewer);
// Waits for the browser to have finished showing a page whose address ends in name.
::testing::AssertionResult shows(ViewerRun& viewer, const QString& name);
// A screenshot of the whole screen (the maximised main window) that shows the
// window's bands and, in the browser, the page with a colour of its own.
void checkScreenshot(ViewerRun& viewer, const QString& file, int width, int height, const QColor& pageColour);

// Real input on the virtual display, through the X server (xdotool): keys as
// xdotool names them ("alt+Left", "Return"), pressed one after another.
bool hasXdotool();
bool pressKeys(const QString& display, const QStringList& keys, int delayMilliseconds = 60);
bool clickAt(const QString& display, int x, int y);
// Any xdotool command line on the virtual display; true when it succeeded.
bool xdotool(const QString& display, const QStringList& arguments);

// The viewer on its CD for tests that press keys and click with xdotool.
class ViewerOnCdWithInput : public ViewerOnCd {
protected:
    void SetUp() override {
        ViewerOnCd::SetUp();
        if (!IsSkipped() && !HasFatalFailure() && !hasXdotool())
            QELM_MISSING_TOOL("xdotool", "xdotool");
    }
};

// One page as the user was shown it.
struct ShownPage {
    QString url;
    QString text;
    QString selected; // key of the tree node selected, "-" for none
};
ShownPage shownPage(ViewerRun& viewer);
// Waits until the viewer shows this page (address, text and tree selection),
// however many loads it takes to get there.
::testing::AssertionResult settlesOn(ViewerRun& viewer, const ShownPage& page, std::chrono::seconds timeout = 30s);
// The text of a PDF file as poppler reads it; empty when it cannot.
QString pdfText(const QString& file);
// The words in reading order, ligatures and other compatibility forms spelled out.
QStringList wordsOf(const QString& text);
// The first page of a PDF file as a picture (PNG file png), at dpi dots per inch.
QImage firstPage(const QString& pdf, const QString& png, int dpi);

// The text written to a file so far (the viewer's standard error).
QString fileText(const QString& file);
