#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <string_view>
#include <vector>

namespace qelm::viewerui {

// Whether the viewer's navigation handlers answer this address with a
// generated page (a materials link, a search form, a price or index link).
// Such an address is never a step of the history: the page it led to is.
bool isCodedAddress(std::string_view url);

// One step of the history as the user saw it.
struct HistoryStep {
    QString address;    // the address shown, as the handlers read it
    QString pageFile;   // for a generated page: its file, which later requests overwrite
    QByteArray content; // for a generated page: the file's bytes when it was shown
    QString viewState;  // what the window showed with it (the tree node selected)
    QPoint position;    // where the reader left the page scrolled (the page's own pixels)
    QString shownName;  // what the reader clicked to open it (the tree node's text)
};

// The browser's back and forward list. The generated pages keep fixed file
// names and are overwritten by the next request for the same name, so each
// step keeps the bytes its page had; going back writes them into the file again
// before the browser reads it, and the page shown is the page seen then.
class BrowserHistory final {
public:
    // A page shown anew: the steps after the current one are dropped.
    void add(HistoryStep step);
    // Moves one step back (-1) or forward (1) and returns the step now current;
    // nullptr, and no move, when there is none that way.
    const HistoryStep* move(int direction);
    // The step a move would land on, without moving; nullptr when there is none.
    const HistoryStep* peek(int direction) const;
    const HistoryStep* current() const;
    // Where the reader has scrolled the current step's page to.
    void keepPosition(const QPoint& position);
    int currentIndex() const { return m_current; }
    int size() const { return static_cast<int>(m_steps.size()); }

private:
    std::vector<HistoryStep> m_steps;
    int m_current = -1;
};

// Reads a page file as it stands now; empty when it cannot be read.
QByteArray readPageFile(const QString& file);
// Puts a step's page back into its file (whole, or not at all). True when
// there is nothing to put back or the file now holds the step's bytes.
bool restorePageFile(const HistoryStep& step);

} // namespace qelm::viewerui
