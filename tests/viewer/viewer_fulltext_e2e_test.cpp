// The search inside the documents in the viewer's window, with real keys and
// mouse on a virtual display: Ctrl+K, the words, Enter; the results page lists
// the document at the page that holds the words; a click on it opens the PDF
// at that page. A document of two pages is made here, its second page painted
// red, so a screenshot tells which page the PDF viewer shows.

#include "viewerfixture.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <thread>

namespace {

const QColor kSecondPage(0xCC, 0x00, 0x00);

// A PDF of two pages, written byte by byte: the first with a word of its own,
// the second painted red with another.
bool writeTwoPagePdf(const QString& file) {
    const QByteArray pages[] = {
        "BT /F1 18 Tf 72 760 Td (Primeira folha: alvenaria comum.) Tj ET",
        "0.8 0 0 rg 0 0 595 842 re f BT 1 1 1 rg /F1 18 Tf 72 760 Td (Segunda folha: zarabatana.) Tj ET",
    };
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 5 0 R /Resources << /Font << /F1 7 0 R >> >> "
        ">>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 6 0 R /Resources << /Font << /F1 7 0 R >> >> "
        ">>",
    };
    for (const QByteArray& content : pages)
        objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(pdf) == pdf.size();
}

class ViewerFullText : public ViewerOnCdWithInput {
protected:
    void SetUp() override {
        ViewerOnCdWithInput::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QByteArray build = qgetenv("QELM_BUILD_DIR");
        ASSERT_FALSE(build.isEmpty());
        // The first PDF document of the tree becomes the two-page one, and the CD is indexed anew.
        for (const TreeEntry& entry : m_nodes.documents) {
            if (entry.tag.startsWith(m_cd)) {
                m_document = entry;
                break;
            }
        }
        ASSERT_FALSE(m_document.tag.isEmpty()) << "no PDF document inside the copied CD";
        ASSERT_TRUE(QFile::remove(m_document.tag));
        ASSERT_TRUE(writeTwoPagePdf(m_document.tag));
        ASSERT_EQ(runTool(QString::fromLocal8Bit(build) + QStringLiteral("/tools/qelmcat/qelmcat"),
                          {QStringLiteral("index"), m_cd}),
                  0);
        QFile::remove(m_root + QStringLiteral("/system/dbqelmcd.swd"));
        ASSERT_TRUE(
            QFile::copy(m_cd + QStringLiteral("/dbqelmcd.swd"), m_root + QStringLiteral("/system/dbqelmcd.swd")));
    }

    QRect browserArea() {
        const QStringList numbers =
            m_viewer->ask(QStringLiteral("geometry"), QStringLiteral("geometry"), 30s).split(QLatin1Char(' '));
        return numbers.size() == 4
                   ? QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt())
                   : QRect();
    }

    // The share of the browser's area in the second page's red.
    double redShare(const QString& name, const QRect& browser) {
        const QString answer =
            m_viewer->ask(QStringLiteral("grab ") + screenshotPath(name), QStringLiteral("grabbed"), 30s);
        const QImage shot(screenshotPath(name));
        if (shot.isNull())
            return 0;
        int red = 0;
        int all = 0;
        for (int y = browser.top() + 40; y < browser.bottom(); y += 5) {
            for (int x = browser.left(); x < browser.right(); x += 5) {
                const QColor c(shot.pixel(x, y));
                red += std::abs(c.red() - kSecondPage.red()) < 40 && c.green() < 50 && c.blue() < 50;
                ++all;
            }
        }
        return all == 0 ? 0 : double(red) / all;
    }

    TreeEntry m_document;
};

TEST_F(ViewerFullText, TypedWordsListTheDocumentAndItsHitOpensThePdfAtThePage) {
    ASSERT_NO_FATAL_FAILURE(startOnDisplay(1024, 768, QStringLiteral("viewer-fulltext.log"), true));
    ViewerRun& viewer = *m_viewer;
    const QString display = m_display->name();

    ASSERT_TRUE(pressKeys(display, {QStringLiteral("ctrl+k")}));
    QStringList letters;
    for (QChar c : QStringLiteral("zarabatana"))
        letters << QString(c);
    ASSERT_TRUE(pressKeys(display, letters, 30));
    ASSERT_TRUE(pressKeys(display, {QStringLiteral("Return")}));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/busca.html"))) << viewer.transcript().toStdString();

    const QString text = pageText(viewer);
    EXPECT_TRUE(text.contains(QStringLiteral("1 documento encontrado."))) << text.toStdString();
    EXPECT_TRUE(text.contains(m_document.text)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("página 2"))) << text.toStdString();
    EXPECT_FALSE(viewer
                     .ask(QStringLiteral("grab ") + screenshotPath(QStringLiteral("busca-1024x768.png")),
                          QStringLiteral("grabbed"), 30s)
                     .isEmpty());

    // The hit's title, clicked with the mouse where the page shows it.
    const QString place = viewer.ask(QStringLiteral("js (() => { const r = document.querySelector('a.titulo')"
                                                    ".getBoundingClientRect(); const k = window.devicePixelRatio;"
                                                    " return [(r.left + 8) * k, (r.top + r.height / 2) * k]; })()"),
                                     QStringLiteral("js"), 30s);
    const QJsonArray point = QJsonDocument::fromJson(place.toUtf8()).array().at(0).toArray();
    ASSERT_EQ(point.size(), 2) << place.toStdString();
    const QRect browser = browserArea();
    ASSERT_FALSE(browser.isEmpty());
    ASSERT_TRUE(
        clickAt(display, browser.left() + int(point.at(0).toDouble()), browser.top() + int(point.at(1).toDouble())));
    ASSERT_TRUE(shows(viewer, QStringLiteral(".pdf#page=2"))) << viewer.transcript().toStdString();

    // The PDF viewer shows the second page: the browser fills with its red (the first page is white).
    double share = 0;
    for (int attempt = 0; attempt < 20 && share < 0.5; ++attempt) {
        std::this_thread::sleep_for(500ms);
        share = redShare(QStringLiteral("busca-pagina-2.png"), browser);
    }
    EXPECT_GE(share, 0.5) << "the document did not open at its second page";
    // Nothing took the page's "#" for the materials index link.
    EXPECT_TRUE(viewer.ask(QStringLiteral("url"), QStringLiteral("url"), 30s).endsWith(QStringLiteral(".pdf#page=2")));
}

} // namespace
