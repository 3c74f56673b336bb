/*
 * A line edit for searching the documents' text. Enter emits searchRequested, and Escape first
 * clears the words, then asks to leave. It can show a hint label just below itself in its parent,
 * created on first use and hidden after five seconds or at the next edit. setAvailable switches
 * the field and its texts between usable and disabled.
 */
#include <viewerui/searchfield.h>

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace qelm::viewerui {

namespace {

const QString kUnavailable = QStringLiteral("A busca no texto dos documentos não está disponível neste CD.");
constexpr int kHintMilliseconds = 5000;

} // namespace

SearchField::SearchField(QWidget* parent) : QLineEdit(parent) {
    setClearButtonEnabled(true);
    setAccessibleName(QStringLiteral("Buscar no texto dos documentos"));
    // Starts disabled until setAvailable(true) reports that text search is offered.
    setAvailable(false);
    m_hintTimer = new QTimer(this);
    m_hintTimer->setSingleShot(true);
    m_hintTimer->setInterval(kHintMilliseconds);
    connect(m_hintTimer, &QTimer::timeout, this, &SearchField::hideHint);
    connect(this, &QLineEdit::textEdited, this, &SearchField::hideHint);
}

void SearchField::showHint(const QString& text) {
    if (!m_hint) {
        // Over the top of the tree, which the field's own pane holds.
        m_hint = new QLabel(parentWidget());
        m_hint->setWordWrap(true);
        m_hint->setAutoFillBackground(true);
        m_hint->setFrameShape(QFrame::Box);
        m_hint->setMargin(4);
        m_hint->setStyleSheet(
            QStringLiteral("QLabel { background: #FFF6C8; color: #3A2A00; border: 1px solid #B08A00; }"));
    }
    m_hint->setText(text);
    // At least 120 pixels wide even under a narrower field, and placed 2 pixels below it. The
    // label shares the field's parent, so x() and y() are already in its coordinates.
    m_hint->setFixedWidth(qMax(width(), 120));
    m_hint->adjustSize();
    m_hint->move(x(), y() + height() + 2);
    m_hint->show();
    m_hint->raise();
    // Restarting the timer gives each new hint the full five seconds.
    m_hintTimer->start();
}

QString SearchField::shownHint() const {
    return m_hint && m_hint->isVisible() ? m_hint->text() : QString();
}

void SearchField::hideHint() {
    if (m_hint)
        m_hint->hide();
}

void SearchField::setAvailable(bool available) {
    setEnabled(available);
    if (available) {
        setPlaceholderText(QStringLiteral("Buscar nos documentos (Ctrl+K)"));
        setToolTip(QStringLiteral("Busca as palavras no texto dos documentos do catálogo (Enter)"));
    } else {
        // The full sentence does not fit the tree pane's width; the tip says it whole.
        setPlaceholderText(QStringLiteral("Busca no texto indisponível neste CD"));
        setToolTip(kUnavailable);
    }
}

void SearchField::takeFocus() {
    if (!isEnabled())
        return;
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
}

void SearchField::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is ignored so the keypad's Enter counts as plain; Shift+Enter and other
    // modified keys fall through to QLineEdit.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit searchRequested(text());
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        hideHint();
        // The words go first; an empty field then gives the keyboard back.
        if (text().isEmpty())
            emit leaveRequested();
        else
            clear();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace qelm::viewerui
