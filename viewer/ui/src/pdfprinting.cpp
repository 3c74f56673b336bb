#include <viewerui/pdfprinting.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>

#include <algorithm>

namespace qelm::viewerui {

namespace {

// Pictures finer than this add size, not sharpness, to a printed page.
constexpr int kMostDotsPerInch = 300;

QString loadError(QPdfDocument::Error error) {
    switch (error) {
    case QPdfDocument::Error::FileNotFound:
        return QStringLiteral("o documento não foi encontrado");
    case QPdfDocument::Error::InvalidFileFormat:
        return QStringLiteral("o arquivo não é um documento PDF válido");
    case QPdfDocument::Error::IncorrectPassword:
        return QStringLiteral("o documento é protegido por senha");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("a proteção do documento não é suportada");
    default:
        return QStringLiteral("o documento não pôde ser lido");
    }
}

// Each word of the page, in the order of the page's text, drawn into its own
// box (page points mapped onto target), stretched to the box's width.
void drawWords(QPainter& painter, QPdfDocument& document, int page, const QRectF& target) {
    const QSizeF points = document.pagePointSize(page);
    const qreal sx = target.width() / points.width();
    const qreal sy = target.height() / points.height();
    const QString text = document.getAllText(page).text();
    QFont font(QStringLiteral("DejaVu Sans"));
    for (qsizetype at = 0; at < text.size();) {
        while (at < text.size() && text.at(at).isSpace())
            ++at;
        const qsizetype start = at;
        while (at < text.size() && !text.at(at).isSpace())
            ++at;
        if (at == start)
            break;
        const QRectF box = document.getSelectionAtIndex(page, int(start), int(at - start)).boundingRectangle();
        if (box.isEmpty())
            continue;
        const QRectF placed(target.left() + box.left() * sx, target.top() + box.top() * sy, box.width() * sx,
                            box.height() * sy);
        font.setPixelSize(std::max(1, qRound(placed.height() * 0.8)));
        const QFontMetricsF metrics(font, painter.device());
        const QString word = text.mid(start, at - start);
        const qreal advance = metrics.horizontalAdvance(word);
        if (advance <= 0)
            continue;
        painter.save();
        painter.setFont(font);
        painter.translate(placed.left(), placed.bottom() - metrics.descent());
        painter.scale(placed.width() / advance, 1.0);
        painter.drawText(QPointF(0, 0), word);
        painter.restore();
    }
}

} // namespace

bool printPdfDocument(const QString& file, QPrinter& printer, QString& error) {
    QPdfDocument document;
    if (const QPdfDocument::Error loaded = document.load(file); loaded != QPdfDocument::Error::None) {
        error = loadError(loaded);
        return false;
    }
    if (document.pageCount() == 0) {
        error = QStringLiteral("o documento não tem páginas");
        return false;
    }
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    if (printer.resolution() > kMostDotsPerInch)
        printer.setResolution(kMostDotsPerInch);
    QPainter painter;
    for (int page = 0; page < document.pageCount(); ++page) {
        if (toFile) {
            // The document's own page, edge to edge; set before the page begins.
            printer.setFullPage(true);
            printer.setPageLayout(QPageLayout(QPageSize(document.pagePointSize(page), QPageSize::Point),
                                              QPageLayout::Portrait, QMarginsF()));
        }
        if (page == 0 ? !painter.begin(&printer) : !printer.newPage()) {
            error = QStringLiteral("a impressora não pôde ser iniciada");
            return false;
        }
        // The painter's origin is the page's corner edge to edge, else the printable area's.
        const int dpi = printer.resolution();
        const QRectF area = toFile ? QRectF(printer.pageLayout().fullRectPixels(dpi))
                                   : QRectF(QPointF(), printer.pageLayout().paintRectPixels(dpi).size());
        QSizeF size = document.pagePointSize(page);
        size.scale(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.left() + (area.width() - size.width()) / 2,
                            area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
        // The words lie under the picture, which hides them on paper.
        if (toFile)
            drawWords(painter, document, page, target);
        painter.drawImage(target, document.render(page, target.size().toSize()));
    }
    painter.end();
    return true;
}

} // namespace qelm::viewerui
