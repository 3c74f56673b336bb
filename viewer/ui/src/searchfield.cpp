#include <viewerui/searchfield.h>

#include <QKeyEvent>

namespace qelm::viewerui {

namespace {

const QString kUnavailable = QStringLiteral("A busca no texto dos documentos não está disponível neste CD.");

} // namespace

SearchField::SearchField(QWidget* parent) : QLineEdit(parent) {
    setClearButtonEnabled(true);
    setAccessibleName(QStringLiteral("Buscar no texto dos documentos"));
    setAvailable(false);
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
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit searchRequested(text());
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        emit leaveRequested();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace qelm::viewerui
