/*
 * Paints the tree's small pictures once, in code, as antialiased square pixmaps on a transparent
 * ground. Each picture has a drawing function working in pixel coordinates of the square, with
 * 1-pixel lines at half-pixel places so they fall on pixel centres and stay sharp. The constructor
 * runs these functions in a fixed order into m_pictures. picture and icon then hand the pixmaps
 * out by a 1-based index.
 */
#include <viewerui/treepictures.h>

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>

namespace qelm::viewerui {

namespace {

const QColor kOutline(0x55, 0x55, 0x55);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kFolder(0xF2, 0xC9, 0x4C);
const QColor kFolderLight(0xFB, 0xE3, 0x8E);
const QColor kFolderEdge(0x9A, 0x7B, 0x1C);
const QColor kBlue(0x1F, 0x4E, 0x9A);
const QColor kRed(0xC0, 0x39, 0x2B);
const QColor kGreen(0x1E, 0x84, 0x49);

// A new QPixmap holds undefined pixels, so it is filled transparent before the body paints.
QPixmap draw(const std::function<void(QPainter&)>& body) {
    QPixmap pixmap(TreePictures::kSize, TreePictures::kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    body(painter);
    return pixmap;
}

// A sheet with a folded top-right corner, the ground of the document pictures.
void page(QPainter& p) {
    // The corner between (9.5,0.5) and (13.5,4.5) is cut off, and the grey triangle below fills it
    // in as the fold.
    const QPolygonF sheet{{2.5, 0.5}, {9.5, 0.5}, {13.5, 4.5}, {13.5, 15.5}, {2.5, 15.5}};
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kPaper);
    p.drawPolygon(sheet);
    p.setBrush(QColor(0xDD, 0xDD, 0xDD));
    p.drawPolygon(QPolygonF{{9.5, 0.5}, {9.5, 4.5}, {13.5, 4.5}});
}

// A pixel size rather than a point size keeps the glyph the same size on any screen density. Text
// is drawn with the pen, so the pen carries the colour.
void letter(QPainter& p, const QString& text, const QColor& colour, const QRectF& box, int pixels) {
    QFont font("DejaVu Sans");
    font.setPixelSize(pixels);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
}

// A blue cover behind two white pages that tilt towards the spine at x=8. Each grey line drops one
// pixel towards the spine: at y=6.5, the left one runs from (3,5.5) to (6.5,6.5).
void book(QPainter& p) {
    p.setPen(QPen(kBlue, 1));
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF{{0.5, 5.5}, {8, 7.5}, {15.5, 5.5}, {15.5, 14.5}, {8, 15.5}, {0.5, 14.5}});
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kPaper);
    p.drawPolygon(QPolygonF{{1.5, 3.5}, {7.5, 5}, {7.5, 14}, {1.5, 12.5}});
    p.drawPolygon(QPolygonF{{8.5, 5}, {14.5, 3.5}, {14.5, 12.5}, {8.5, 14}});
    p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
    for (double y : {6.5, 8.5, 10.5}) {
        p.drawLine(QPointF(3, y - 1), QPointF(6.5, y));
        p.drawLine(QPointF(9.5, y), QPointF(13, y - 1));
    }
}

// The tab runs along y=3.5 from x=0.5 to 5.5, then slopes down to the body's top edge at y=5.5.
void folderBack(QPainter& p) {
    p.setPen(QPen(kFolderEdge, 1));
    p.setBrush(kFolder);
    p.drawPolygon(QPolygonF{{0.5, 3.5}, {5.5, 3.5}, {7, 5.5}, {14.5, 5.5}, {14.5, 13.5}, {0.5, 13.5}});
}

void closedFolder(QPainter& p) {
    folderBack(p);
    p.setPen(QPen(kFolderLight, 1));
    p.drawLine(QPointF(1.5, 7), QPointF(13.5, 7));
}

// The lighter front flap is a slanted quadrilateral: its top edge runs from 3.5 to 15.5 and its
// bottom edge from 0.5 to 13.
void openFolder(QPainter& p) {
    folderBack(p);
    p.setPen(QPen(kFolderEdge, 1));
    p.setBrush(kFolderLight);
    p.drawPolygon(QPolygonF{{3.5, 7.5}, {15.5, 7.5}, {13, 13.5}, {0.5, 13.5}});
}

// A vertical bar with three bars at y=5, 8.5 and 12 draws the letter E.
void pageE(QPainter& p) {
    page(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawRect(QRectF(5, 5, 2, 9));
    for (double y : {5.0, 8.5, 12.0})
        p.drawRect(QRectF(5, y, 6, 2));
}

// The axes meet at (4.5,13.5). The three bars stand on y=13 and are 3, 6 and 4 pixels high.
void pageChart(QPainter& p) {
    page(p);
    p.setPen(QPen(kOutline, 1));
    p.drawLine(QPointF(4.5, 6), QPointF(4.5, 13.5));
    p.drawLine(QPointF(4.5, 13.5), QPointF(12, 13.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(5.5, 10, 2, 3));
    p.setBrush(kGreen);
    p.drawRect(QRectF(8, 7, 2, 6));
    p.setBrush(kRed);
    p.drawRect(QRectF(10.5, 9, 2, 4));
}

void pageDrawing(QPainter& p) {
    page(p);
    p.setPen(QPen(kBlue, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF{{4.5, 9.5}, {8, 6}, {11.5, 9.5}, {11.5, 13.5}, {4.5, 13.5}});
    p.drawRect(QRectF(6.5, 10.5, 2, 3));
    p.drawLine(QPointF(4.5, 9.5), QPointF(11.5, 9.5));
}

// A question mark over a green arrow pointing right.
void pageQuestion(QPainter& p) {
    page(p);
    letter(p, "?", kBlue, QRectF(6, 1, 8, 10), 10);
    p.setPen(QPen(kGreen, 1.6));
    p.drawLine(QPointF(3.5, 12.5), QPointF(9.5, 12.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF{{9, 10}, {12.5, 12.5}, {9, 15}});
}

void pageDollar(QPainter& p) {
    page(p);
    letter(p, "$", kGreen, QRectF(2.5, 3, 11, 12), 11);
}

// A blue disc with a white dot, and a stem with a short serif at its top and a base at its foot.
void information(QPainter& p) {
    p.setPen(QPen(kBlue.darker(130), 1));
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(6.8, 3, 2.4, 2.4));
    p.drawRect(QRectF(7, 6.5, 2, 6.5));
    p.drawRect(QRectF(6, 6.5, 2, 1.2));
    p.drawRect(QRectF(6, 11.8, 4, 1.2));
}

} // namespace

// This order fixes the indices: 1 book, 2 closed folder, 3 open folder, and so on up to 9
// information. The list and kCount must change together.
TreePictures::TreePictures() {
    const std::function<void(QPainter&)> bodies[kCount] = {book,        closedFolder, openFolder, pageE,      pageChart,
                                                           pageDrawing, pageQuestion, pageDollar, information};
    for (int i = 0; i < kCount; ++i)
        m_pictures[i] = draw(bodies[i]);
}

// Indices are 1-based: picture(1) is the book, and 0 or anything past kCount gives a null pixmap.
QPixmap TreePictures::picture(int index) const {
    if (index < 1 || index > kCount)
        return {};
    return m_pictures[index - 1];
}

// The selected picture is shown for a selected row. For example, icon(2,3) shows the closed folder
// normally and the open one when selected. A mode with a null pixmap is left out, and Qt then
// falls back on the normal one.
QIcon TreePictures::icon(int image, int selectedImage) const {
    QIcon icon;
    const QPixmap normal = picture(image);
    if (!normal.isNull())
        icon.addPixmap(normal, QIcon::Normal);
    const QPixmap selected = picture(selectedImage);
    if (!selected.isNull())
        icon.addPixmap(selected, QIcon::Selected);
    return icon;
}

} // namespace qelm::viewerui
