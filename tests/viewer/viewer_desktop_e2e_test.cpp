// The viewer at home on a desktop: the main window's bands and border lines
// reach the right edge of any screen, not only of the one it was designed for;
// zoom, the tree pane's width and the last page are kept from run to run.

#include "viewerfixture.h"

#include <QImage>

#include <filesystem>
#include <iostream>

namespace {

// The window's background, which shows wherever a band stops short.
const QColor kWindowBackground(0x69, 0xA3, 0xE2);

class WindowBands : public ViewerOnCd, public ::testing::WithParamInterface<QSize> {
protected:
    // The home page on a screen of the given size, as the screenshot mode saves it.
    QImage screenshot(const QSize& size) {
        VirtualDisplay display(size.width(), size.height());
        if (display.name().isEmpty())
            ADD_FAILURE() << display.error().toStdString();
        const QString file = screenshotPath(QStringLiteral("window-%1x%2.png").arg(size.width()).arg(size.height()));
        QFile::remove(file);
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("QELM_VIEWER_SCREENSHOT"), file);
        extra.insert(QStringLiteral("XDG_CONFIG_HOME"), m_temporary.filePath(QStringLiteral("config")));
        ViewerRun viewer(m_cd, m_root, display.name(), stderrFile(QStringLiteral("viewer-bands.log")), extra,
                         ViewerRun::Program::Shipped);
        EXPECT_EQ(viewer.waitForExit(120s), 0) << viewer.transcript().toStdString();
        std::cout << "screenshot: " << file.toStdString() << std::endl;
        return QImage(file);
    }
};

TEST_P(WindowBands, ReachTheRightEdgeOfTheScreen) {
    const QSize size = GetParam();
    const QImage shot = screenshot(size);
    ASSERT_EQ(shot.size(), size);
    const int W = size.width();
    const int H = size.height();
    // Rows that cross a band or line from the left of the window to its right:
    // the white line under the title, the top and bottom borders of the panes,
    // and the footer band.
    const struct {
        const char* what;
        int y;
    } rows[] = {{"line under the title", 62},
                {"top border of the panes", 86},
                {"bottom border of the panes", H - 24},
                {"footer band", H - 6}};
    for (const auto& row : rows) {
        const QColor left(shot.pixel(300, row.y));
        EXPECT_NE(left, kWindowBackground) << row.what << " not found at row " << row.y;
        for (const int x : {W - 60, W - 3})
            EXPECT_EQ(QColor(shot.pixel(x, row.y)), left)
                << row.what << " stops short of x=" << x << " at " << W << "x" << H;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowBands, ::testing::Values(QSize(1024, 768), QSize(1280, 800), QSize(1600, 900)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

// The settings are the user's: each test keeps them in a folder of its own.
class RememberedSettings : public ViewerOnCd {
protected:
    QString remembered(const QString& stderrName) {
        ViewerRun viewer(m_cd, m_root, m_display->name(), stderrFile(stderrName), environment());
        startAndWaitForMainWindow(viewer, true);
        const QString said = viewer.ask(QStringLiteral("remembered"), QStringLiteral("remembered"), 30s);
        viewer.send(QStringLiteral("quit"));
        EXPECT_EQ(viewer.waitForExit(30s), 0);
        return said;
    }
    QProcessEnvironment environment() const {
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("XDG_CONFIG_HOME"), m_temporary.filePath(QStringLiteral("config")));
        return extra;
    }
    void SetUp() override {
        ViewerOnCd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_display = std::make_unique<VirtualDisplay>(1024, 768);
        ASSERT_FALSE(m_display->name().isEmpty()) << m_display->error().toStdString();
    }
    std::unique_ptr<VirtualDisplay> m_display;
};

TEST_F(RememberedSettings, ZoomSplitterAndLastPageComeBackOnTheNextRun) {
    QString priceText;
    {
        ViewerRun first(m_cd, m_root, m_display->name(), stderrFile(QStringLiteral("viewer-first.log")), environment());
        startAndWaitForMainWindow(first, true);
        EXPECT_EQ(first.ask(QStringLiteral("remembered"), QStringLiteral("remembered"), 30s).toStdString(),
                  "zoom=1 splitter=3850 offered=-");
        // Two steps in, and the bar pressed one pixel inside, moved 80 pixels: 3850 + 81 x 15.
        EXPECT_EQ(first.ask(QStringLiteral("zoom 1"), QStringLiteral("zoomed"), 30s).toStdString(), "1.1");
        EXPECT_EQ(first.ask(QStringLiteral("zoom 1"), QStringLiteral("zoomed"), 30s).toStdString(), "1.25");
        EXPECT_EQ(first.ask(QStringLiteral("drag 80"), QStringLiteral("dragged"), 30s).toStdString(), "5065");
        first.send(QStringLiteral("click ") + m_nodes.price);
        ASSERT_TRUE(shows(first, QStringLiteral("/tp.html")));
        priceText = pageText(first);
        first.send(QStringLiteral("quit"));
        EXPECT_EQ(first.waitForExit(30s), 0);
    }
    EXPECT_TRUE(QFile::exists(m_temporary.filePath(QStringLiteral("config/qelm/qelmview.conf"))));

    ViewerRun second(m_cd, m_root, m_display->name(), stderrFile(QStringLiteral("viewer-second.log")), environment());
    // The home page comes first all the same (startAndWaitForMainWindow waits for it).
    startAndWaitForMainWindow(second, true);
    const QString kept = second.ask(QStringLiteral("remembered"), QStringLiteral("remembered"), 30s);
    EXPECT_TRUE(kept.startsWith(QStringLiteral("zoom=1.25 splitter=5065 offered=file://"))) << kept.toStdString();
    EXPECT_TRUE(kept.endsWith(QStringLiteral("/tp.html"))) << kept.toStdString();
    EXPECT_EQ(second.ask(QStringLiteral("url"), QStringLiteral("url"), 30s).section(QLatin1Char('/'), -1).toStdString(),
              "index.html");
    // Taken up: the same price table as when the first run ended.
    second.send(QStringLiteral("resume"));
    ASSERT_TRUE(shows(second, QStringLiteral("/tp.html")));
    EXPECT_EQ(pageText(second).toStdString(), priceText.toStdString());
    second.send(QStringLiteral("quit"));
    EXPECT_EQ(second.waitForExit(30s), 0);

    // The catalogue replaced since (setup copies a CD of another date): its last
    // page is not offered; zoom and splitter are the user's and stay.
    const std::filesystem::path catalogue = (m_root + QStringLiteral("/system/dbqelmcd.swd")).toStdString();
    std::filesystem::last_write_time(catalogue,
                                     std::filesystem::last_write_time(catalogue) - std::chrono::hours(24 * 30));
    EXPECT_EQ(remembered(QStringLiteral("viewer-third.log")).toStdString(), "zoom=1.25 splitter=5065 offered=-");
}

} // namespace
