#pragma once

#include <QLineEdit>

class QLabel;
class QTimer;

namespace qelm::viewerui {

// The field above the tree that searches the text of the catalogue's
// documents: Enter asks for the search; Esc clears the words typed, and on an
// empty field gives the keyboard back to the tree. On a CD without the index
// it is disabled and says so.
class SearchField final : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent);

    // Whether this CD can be searched; when it cannot, the field is disabled and says why.
    void setAvailable(bool available);
    // Focus for typing, the words typed before selected (Ctrl+K).
    void takeFocus();
    // A short note just under the field (nothing to search for, say), gone
    // once the user types or after a few seconds; the page shown stays.
    void showHint(const QString& text);
    // The note shown now; empty when none is.
    QString shownHint() const;

signals:
    // Enter: the words typed.
    void searchRequested(const QString& words);
    // Esc: back to the tree.
    void leaveRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void hideHint();

    QLabel* m_hint = nullptr;
    QTimer* m_hintTimer = nullptr;
};

} // namespace qelm::viewerui
