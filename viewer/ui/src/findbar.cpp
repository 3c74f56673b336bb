/*
 * A search bar that floats over a web view. Typing, Enter and the arrow buttons ask the page to
 * find the text, and the page's findTextFinished result appears as a count beside the field. The
 * bar starts hidden. open sizes and shows it with the text selected, placeOver puts it at the top
 * right of the browser area, and dismiss clears the highlight and hands focus back to the page.
 */
#include <viewerui/findbar.h>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace qelm::viewerui {

namespace {

// The PDF viewer's toolbar across the top of a document, in pixels.
constexpr int kPdfToolbarHeight = 56;

QToolButton* button(const QString& text, const QString& tip, QWidget* parent) {
    auto* result = new QToolButton(parent);
    result->setText(text);
    result->setToolTip(tip);
    result->setAutoRaise(true);
    return result;
}

} // namespace

FindBar::FindBar(QWebEnginePage* page, QWidget* parent) : QFrame(parent), m_page(page) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 2, 2);
    layout->setSpacing(2);
    m_text = new QLineEdit(this);
    m_text->setPlaceholderText(QStringLiteral("Localizar na página"));
    m_text->setClearButtonEnabled(true);
    m_text->setMinimumWidth(160);
    m_count = new QLabel(this);
    // Room for the widest count, so the bar keeps its size while typing.
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("999 de 999")) + 4);
    m_count->setAlignment(Qt::AlignCenter);
    QToolButton* previous = button(QStringLiteral("▲"), QStringLiteral("Anterior (Shift+F3)"), this);
    QToolButton* next = button(QStringLiteral("▼"), QStringLiteral("Próxima (F3)"), this);
    QToolButton* done = button(QStringLiteral("✕"), QStringLiteral("Fechar (Esc)"), this);
    layout->addWidget(m_text);
    layout->addWidget(m_count);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(done);
    // Each keystroke searches again with the whole current text.
    connect(m_text, &QLineEdit::textChanged, this, [this] { find(false); });
    connect(m_text, &QLineEdit::returnPressed, this, [this] { find(false); });
    connect(previous, &QToolButton::clicked, this, [this] { find(true); });
    connect(next, &QToolButton::clicked, this, [this] { find(false); });
    connect(done, &QToolButton::clicked, this, &FindBar::dismiss);
    // With this context, Escape works while the line edit inside the bar has focus.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FindBar::dismiss);
    connect(m_page, &QWebEnginePage::findTextFinished, this, [this](const QWebEngineFindTextResult& result) {
        // Empty text shows no count and no match shows "nada". Otherwise the active match and the
        // total are shown, so match 2 of 5 reads "2 de 5".
        m_count->setText(m_text->text().isEmpty() ? QString()
                         : result.numberOfMatches() == 0
                             ? QStringLiteral("nada")
                             : QStringLiteral("%1 de %2").arg(result.activeMatch()).arg(result.numberOfMatches()));
    });
    hide();
}

void FindBar::open() {
    // adjustSize comes first so that width(), which placeOver uses, is current.
    adjustSize();
    show();
    raise();
    m_text->setFocus();
    m_text->selectAll();
}

void FindBar::dismiss() {
    // Searching for an empty string clears the matches highlighted on the page.
    m_page->findText(QString());
    m_count->clear();
    hide();
    // Back to the page, so that its keys (scrolling, the shortcuts) work at once.
    if (QWidget* view = QWebEngineView::forPage(m_page))
        view->setFocus();
}

void FindBar::placeOver(const QRect& browserArea, bool pdfDocument) {
    // Over a PDF the bar drops below the PDF toolbar, 56 + 4 pixels down, otherwise 2 pixels. With
    // an area top of 100 the bar's top is 160 for a PDF and 102 otherwise.
    const int top = browserArea.top() + (pdfDocument ? kPdfToolbarHeight + 4 : 2);
    // The bar's right edge stays 18 pixels in from the area's right.
    move(browserArea.right() - width() - 18, top);
}

void FindBar::find(bool backward) {
    // Repeating the same text moves on to the next match in the chosen direction.
    m_page->findText(m_text->text(), backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

} // namespace qelm::viewerui
