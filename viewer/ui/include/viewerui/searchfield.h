#pragma once

#include <QLineEdit>

namespace qelm::viewerui {

// The field above the tree that searches the text of the catalogue's
// documents: Enter asks for the search, Esc gives the keyboard back to the
// tree. On a CD without the index it is disabled and says so.
class SearchField final : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent);

    // Whether this CD can be searched; when it cannot, the field is disabled and says why.
    void setAvailable(bool available);
    // Focus for typing, the words typed before selected (Ctrl+K).
    void takeFocus();

signals:
    // Enter: the words typed.
    void searchRequested(const QString& words);
    // Esc: back to the tree.
    void leaveRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace qelm::viewerui
