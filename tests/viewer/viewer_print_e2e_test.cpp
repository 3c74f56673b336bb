// Printing and PDF documents, with real keys and mouse on a virtual display:
// a PDF document opens fitted to the width of the browser without the PDF
// viewer's thumbnail pane, and prints its own pages; a price table prints with
// the viewer's print style (no print link, margins, the catalogue's name, the
// page's title and the date), its page file untouched. Unattended, printing
// writes $QELM_ROOT/system/impressao.pdf. Screenshots are kept.

#include "viewerfixture.h"

#include <QImage>
#include <QRegularExpression>

#include <iostream>

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The browser's place on the screen.
QRect browserArea(ViewerRun& viewer) {
    const QStringList numbers =
        viewer.ask(QStringLiteral("geometry"), QStringLiteral("geometry"), 30s).split(QLatin1Char(' '));
    if (numbers.size() != 4)
        return {};
    return QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
}

// How much of the browser's width the document's white page covers, on a row
// under the PDF viewer's toolbar: near all of it when the document is fitted
// to the width, little more than half beside the thumbnail pane.
double pageWidthShare(const QImage& shot, const QRect& browser) {
    const int y = browser.top() + browser.height() / 2;
    int left = -1;
    int right = -1;
    for (int x = browser.left(); x <= browser.right(); ++x) {
        if (qGray(shot.pixel(x, y)) > 245) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    return left < 0 ? 0.0 : double(right - left + 1) / browser.width();
}

class ViewerPrinting : public ViewerOnCdWithInput {
protected:
    void SetUp() override {
        ViewerOnCdWithInput::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QELM_MISSING_TOOL("pdftotext or pdftoppm", "poppler-utils");
        ASSERT_FALSE(m_nodes.documents.empty());
    }

    QString printFile() const { return m_root + QStringLiteral("/system/impressao.pdf"); }

    // Opens the first document and waits for it to be drawn fitted to the
    // width; keeps a screenshot of it.
    void openDocumentFitted(ViewerRun& viewer, const QString& screenshot) {
        viewer.send(QStringLiteral("click ") + m_nodes.documents[0].key);
        ASSERT_TRUE(shows(viewer, QStringLiteral(".pdf")));
        const QRect browser = browserArea(viewer);
        ASSERT_FALSE(browser.isEmpty());
        const QString file = screenshotPath(screenshot);
        double share = 0;
        const auto deadline = ViewerRun::Clock::now() + 30s;
        while (share < 0.9 && ViewerRun::Clock::now() < deadline) {
            viewer.waitFor([](const QString&) { return false; }, 1s);
            ASSERT_FALSE(viewer.ask(QStringLiteral("snap ") + file, QStringLiteral("grabbed"), 30s).isEmpty());
            share = pageWidthShare(QImage(file), browser);
        }
        std::cout << "screenshot: " << file.toStdString() << std::endl;
        EXPECT_GE(share, 0.9) << "the document covers " << share << " of the browser's width in " << file.toStdString();
    }
};

// Ctrl+P on a PDF document prints the document's pages: the printed file's
// text is the document's text.
TEST_F(ViewerPrinting, PdfDocumentOpensFittedAndPrintsItsOwnPages) {
    ASSERT_NO_FATAL_FAILURE(startOnDisplay(1024, 768, QStringLiteral("viewer-print-pdf.log"), true));
    ViewerRun& viewer = *m_viewer;
    openDocumentFitted(viewer, QStringLiteral("pdf-1024x768.png"));

    viewer.send(QStringLiteral("focus browser"));
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("focused"), 30s).isEmpty());
    ASSERT_TRUE(pressKeys(m_display->name(), {QStringLiteral("ctrl+p")}));
    const QString printed = viewer.waitForEvent(QStringLiteral("printed"), 60s);
    ASSERT_EQ(printed, QStringLiteral("qelmview-test: printed ") + printFile() + QStringLiteral(" ok"))
        << viewer.transcript().toStdString();

    const QStringList document = wordsOf(pdfText(m_nodes.documents[0].tag));
    ASSERT_FALSE(document.isEmpty());
    EXPECT_EQ(wordsOf(pdfText(printFile())), document);
    viewer.send(QStringLiteral("quit"));
    EXPECT_EQ(viewer.waitForExit(30s), 0);
}

TEST_F(ViewerPrinting, PdfDocumentOpensFittedAt800By600) {
    ASSERT_NO_FATAL_FAILURE(startOnDisplay(800, 600, QStringLiteral("viewer-pdf-800.log"), true));
    ViewerRun& viewer = *m_viewer;
    openDocumentFitted(viewer, QStringLiteral("pdf-800x600.png"));
    viewer.send(QStringLiteral("quit"));
    EXPECT_EQ(viewer.waitForExit(30s), 0);
}

// The "Imprimir" button on the browser's header strip, pressed with the mouse,
// prints the price table with the viewer's own print style.
TEST_F(ViewerPrinting, PriceTablePrintsWithTheViewersOwnStyle) {
    ASSERT_NO_FATAL_FAILURE(startOnDisplay(1024, 768, QStringLiteral("viewer-print-table.log"), true));
    ViewerRun& viewer = *m_viewer;
    viewer.send(QStringLiteral("click ") + m_nodes.price);
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    const QString pageFile = m_root + QStringLiteral("/system/tp.html");
    const QByteArray written = fileBytes(pageFile);
    ASSERT_FALSE(written.isEmpty());
    const QString onScreen = pageText(viewer);

    const QRect browser = browserArea(viewer);
    ASSERT_FALSE(browser.isEmpty());
    ASSERT_TRUE(clickAt(m_display->name(), browser.right() - 20, browser.top() - 9));
    const QString printed = viewer.waitForEvent(QStringLiteral("printed"), 60s);
    ASSERT_EQ(printed, QStringLiteral("qelmview-test: printed ") + printFile() + QStringLiteral(" ok"))
        << viewer.transcript().toStdString();

    const QString text = pdfText(printFile());
    EXPECT_FALSE(text.contains(QStringLiteral("IMPRIMIR"))) << text.toStdString();
    for (const QString& wanted :
         {QStringLiteral("Talvora – Catálogo Técnico de Engenharia"), QStringLiteral("Tabela de Preços do Serviço"),
          QStringLiteral("TABELA DE PREÇOS DO SERVIÇO"), QStringLiteral("Impresso em "), m_nodes.priceCode})
        EXPECT_TRUE(text.contains(wanted)) << wanted.toStdString() << " not in:\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Impresso em \\d\\d/\\d\\d/\\d{4} às \\d\\d:\\d\\d"))))
        << text.toStdString();

    // The page file and the page on the screen are as they were.
    EXPECT_EQ(fileBytes(pageFile), written);
    EXPECT_EQ(pageText(viewer), onScreen);

    // On paper: margins of a centimetre at least, and no grey grounds.
    const QString png = screenshotPath(QStringLiteral("printed-price-table.png"));
    const QImage page = firstPage(printFile(), png, 72);
    ASSERT_FALSE(page.isNull());
    std::cout << "screenshot: " << png.toStdString() << std::endl;
    const int centimetre = 28; // at 72 dots per inch
    int left = page.width();
    int right = -1;
    int top = page.height();
    int grey = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor colour(page.pixel(x, y));
            if (colour == QColor(0xCC, 0xCC, 0xCC) || colour == QColor(0xEE, 0xEE, 0xEE))
                ++grey;
            if (qGray(colour.rgb()) < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
            }
        }
    }
    EXPECT_GE(left, centimetre);
    EXPECT_LE(right, page.width() - centimetre);
    EXPECT_GE(top, centimetre);
    EXPECT_LT(grey, page.width() * page.height() / 200) << "grey grounds printed";
    viewer.send(QStringLiteral("quit"));
    EXPECT_EQ(viewer.waitForExit(30s), 0);
}

} // namespace
