// The viewer at home on a desktop: the main window's bands and border lines
// reach the right edge of any screen, not only of the one it was designed for.

#include "viewerfixture.h"

#include <QImage>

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
        extra.insert(QStringLiteral("QELM_VIEWER_TEST"), QStringLiteral("0"));
        extra.insert(QStringLiteral("XDG_CONFIG_HOME"), m_temporary.filePath(QStringLiteral("config")));
        ViewerRun viewer(m_cd, m_root, display.name(), stderrFile(QStringLiteral("viewer-bands.log")), extra);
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

} // namespace
