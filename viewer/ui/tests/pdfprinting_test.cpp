/*
 * Tests printPdfDocument end to end. It writes a two-page PDF with QPdfWriter, prints it through a
 * QPrinter set to PDF output, then reads both files back with QPdfDocument. It compares the page
 * count, each page's size, the words on each page and whether each rendered page has dark pixels.
 * A second test passes a missing path and a file holding HTML, and expects false, the exact reason
 * text in the error string and no output file. A global test environment creates the
 * QGuiApplication before the first test and destroys it after the last.
 */
#include <viewerui/pdfprinting.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace qelm::viewerui;

class GuiEnvironment final : public ::testing::Environment {
public:
    // argc and argv are static because QGuiApplication keeps references to them for its whole
    // life; locals would dangle once SetUp returns.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "viewer_ui_pdfprinting_test";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Resetting here destroys the application after the last test instead of during static
    // destruction.
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<QGuiApplication> m_application;
};

// Registering during static initialisation hands the environment to gtest, which owns it and calls
// SetUp before any test; the pointer is kept only to force the call.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// The lines of each page of the document made for the test.
const QStringList kPageOne = {QStringLiteral("Especificação Técnica de Canteiro"),
                              QStringLiteral("Barracão de obra em chapas de madeira"),
                              QStringLiteral("Preço unitário 173,40 por m²")};
const QStringList kPageTwo = {QStringLiteral("Desenho padrão de tapume"), QStringLiteral("Escala 1:50")};

// A document of two pages: A4 upright, then A5 lying.
void writeDocument(const QString& file) {
    QPdfWriter writer(file);
    // At 72 dots per inch one painter unit is one point, so the text positions below are in
    // points.
    writer.setResolution(72);
    // Zero margins make the written page size the paper size, which the printing test later
    // compares against.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    // Lines are 30 units apart from y 80, so the third line sits at y 140.
    for (int line = 0; line < kPageOne.size(); ++line)
        painter.drawText(QPointF(60, 80 + 30 * line), kPageOne[line]);
    // The new layout is set before newPage so that it applies to the second page, giving A5
    // landscape while the first stays A4 portrait.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF()));
    writer.newPage();
    for (int line = 0; line < kPageTwo.size(); ++line)
        painter.drawText(QPointF(60, 80 + 30 * line), kPageTwo[line]);
    // Ending the painter finishes the PDF before the test loads it.
    painter.end();
}

QStringList wordsOf(const QString& text) {
    // simplified turns newlines and runs of spaces into single spaces, so "Escala\n1:50 " gives
    // ["Escala", "1:50"] whatever breaks the text extraction puts in.
    return text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Returns true at the first pixel whose grey value is below 128; an all-white render gives false.
bool hasInk(const QImage& page) {
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                return true;
    return false;
}

// Printed into a PDF file, the document keeps its pages, their sizes and the
// words of each page in their order; each page shows the document's picture.
TEST(PdfPrinting, PrintsTheDocumentsOwnPagesWithTheirText) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString document = folder.filePath(QStringLiteral("et010101.pdf"));
    const QString printed = folder.filePath(QStringLiteral("impressao.pdf"));
    writeDocument(document);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    QString error;
    // The error text is shown only when printing fails.
    ASSERT_TRUE(printPdfDocument(document, printer, error)) << error.toStdString();

    QPdfDocument source;
    QPdfDocument result;
    ASSERT_EQ(source.load(document), QPdfDocument::Error::None);
    ASSERT_EQ(result.load(printed), QPdfDocument::Error::None);
    ASSERT_EQ(result.pageCount(), 2);
    const QStringList* lines[] = {&kPageOne, &kPageTwo};
    for (int page = 0; page < 2; ++page) {
        // Sizes are read from the source rather than hard-coded and must match within one point,
        // about 595 by 842 for A4 and 595 by 420 for A5 lying.
        const QSizeF want = source.pagePointSize(page);
        const QSizeF got = result.pagePointSize(page);
        EXPECT_NEAR(got.width(), want.width(), 1.0) << "page " << page;
        EXPECT_NEAR(got.height(), want.height(), 1.0) << "page " << page;
        // Comparing word lists ignores how the extractor spaces or breaks the lines.
        EXPECT_EQ(wordsOf(result.getAllText(page).text()), wordsOf(lines[page]->join(QLatin1Char(' '))))
            << "page " << page;
        EXPECT_TRUE(hasInk(result.render(page, QSize(200, 200))));
    }
}

// What cannot be printed says why, and writes nothing.
TEST(PdfPrinting, RefusesWhatIsNoReadableDocument) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notPdf = folder.filePath(QStringLiteral("falso.pdf"));
    QFile text(notPdf);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The file has a .pdf name but HTML content, so only its contents can reveal that it is no
    // PDF.
    text.write("<html>not a document</html>");
    text.close();

    struct Case {
        QString file;
        QString reason;
    };
    const Case cases[] = {
        {folder.filePath(QStringLiteral("ausente.pdf")), QStringLiteral("o documento não foi encontrado")},
        {notPdf, QStringLiteral("o arquivo não é um documento PDF válido")},
    };
    for (const Case& c : cases) {
        // Each case uses the same output path; neither should create it, so the existence check
        // stays meaningful across iterations.
        const QString printed = folder.filePath(QStringLiteral("impressao.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        QString error;
        EXPECT_FALSE(printPdfDocument(c.file, printer, error)) << c.file.toStdString();
        EXPECT_EQ(error, c.reason) << c.file.toStdString();
        // Failing input must leave no empty or partial output file behind.
        EXPECT_FALSE(QFile::exists(printed)) << c.file.toStdString();
    }
}

} // namespace
