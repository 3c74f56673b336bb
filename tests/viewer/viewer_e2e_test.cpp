// The viewer on the assembled CD, under a virtual display: the intro hands
// over, the main window shows the tree and the home page, tree clicks, links
// and forms of the generated pages lead to their pages, back and forward walk
// the history, and screenshots of the main window are kept.

#include "viewerfixture.h"

#include <QImage>

#include <iostream>

namespace {

TEST_F(ViewerOnCd, ClickingThroughTheCatalogueAt1024By768) {
    ASSERT_NO_FATAL_FAILURE(startOnDisplay(1024, 768, QStringLiteral("viewer-1024.log"), false));
    ViewerRun& viewer = *m_viewer;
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
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tm.html")));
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
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tm.html")));
    EXPECT_EQ(pageText(viewer), level1);
    viewer.send(QStringLiteral("back"));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tm.html")));
    EXPECT_EQ(pageText(viewer), index);
    viewer.send(QStringLiteral("bar 2"));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tm.html")));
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
    ASSERT_NO_FATAL_FAILURE(startOnDisplay(800, 600, QStringLiteral("viewer-800.log"), true));
    ViewerRun& viewer = *m_viewer;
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
    ViewerRun viewer(m_cd, m_root, display.name(), stderrFile(QStringLiteral("viewer-shot.log")), extra,
                     ViewerRun::Program::Shipped);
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
