#include <viewerui/pdfprinting.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>

#include <algorithm>
#include <vector>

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

struct PlacedWord {
    QString text;
    QRectF box; // in page points
};

// The page's words in the order of its text, each with its box.
std::vector<PlacedWord> wordsOf(QPdfDocument& document, int page) {
    std::vector<PlacedWord> words;
    const QString text = document.getAllText(page).text();
    for (qsizetype at = 0; at < text.size();) {
        while (at < text.size() && text.at(at).isSpace())
            ++at;
        const qsizetype start = at;
        while (at < text.size() && !text.at(at).isSpace())
            ++at;
        if (at == start)
            break;
        const QRectF box = document.getSelectionAtIndex(page, int(start), int(at - start)).boundingRectangle();
        if (!box.isEmpty())
            words.push_back({text.mid(start, at - start), box});
    }
    return words;
}

// Words that follow each other on the same line of the page, and the band of
// the line: a word's box fits its own glyphs ("e" is lower than "limpeza"),
// so the words of a line share the line's height and baseline, and a reader
// of the printed file finds them on one line in their order.
struct TextLine {
    std::vector<PlacedWord> words;
    qreal top = 0;
    qreal bottom = 0;
};

std::vector<TextLine> linesOf(std::vector<PlacedWord> words) {
    std::vector<TextLine> lines;
    for (PlacedWord& word : words) {
        const qreal middle = word.box.center().y();
        const bool sameLine = !lines.empty() && middle >= lines.back().top && middle <= lines.back().bottom &&
                              word.box.left() >= lines.back().words.back().box.left();
        if (!sameLine)
            lines.push_back({{}, word.box.top(), word.box.bottom()});
        TextLine& line = lines.back();
        line.top = std::min(line.top, word.box.top());
        line.bottom = std::max(line.bottom, word.box.bottom());
        line.words.push_back(std::move(word));
    }
    return lines;
}

// Each word of the page drawn into its place (page points mapped onto
// target), stretched to its box's width, on its line's baseline.
void drawWords(QPainter& painter, QPdfDocument& document, int page, const QRectF& target) {
    const QSizeF points = document.pagePointSize(page);
    const qreal sx = target.width() / points.width();
    const qreal sy = target.height() / points.height();
    QFont font(QStringLiteral("DejaVu Sans"));
    for (const TextLine& line : linesOf(wordsOf(document, page))) {
        const qreal height = (line.bottom - line.top) * sy;
        font.setPixelSize(std::max(1, qRound(height * 0.8)));
        const QFontMetricsF metrics(font, painter.device());
        const qreal baseline = target.top() + line.bottom * sy - metrics.descent();
        for (const PlacedWord& word : line.words) {
            const qreal advance = metrics.horizontalAdvance(word.text);
            if (advance <= 0)
                continue;
            painter.save();
            painter.setFont(font);
            painter.translate(target.left() + word.box.left() * sx, baseline);
            painter.scale(word.box.width() * sx / advance, 1.0);
            painter.drawText(QPointF(0, 0), word.text);
            painter.restore();
        }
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
