#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QWebEnginePage;

namespace qelm::viewerui {

// Find in page: a small bar over the browser's top right corner.
class FindBar final : public QFrame {
    Q_OBJECT
public:
    FindBar(QWebEnginePage* page, QWidget* parent);

    // Shows the bar with the text selected, ready for typing.
    void open();
    void dismiss();
    // The next (or previous) match of the text typed.
    void find(bool backward);
    // Puts the bar at the top right corner of the browser's area (in the
    // bar's parent); over a PDF document, below the PDF viewer's own toolbar,
    // whose buttons (fit, rotate, its menu) stay within reach.
    void placeOver(const QRect& browserArea, bool pdfDocument);

private:
    QWebEnginePage* m_page;
    QLineEdit* m_text = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace qelm::viewerui
