#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::viewerui {

// Whether the viewer's navigation handlers answer this address with a
// generated page (a materials link, a search form, a price or index link).
bool isCodedAddress(std::string_view url);

// The history entry a Back (step -1) or Forward (step 1) lands on: the next one
// in that direction whose address is not coded, since the handlers would turn a
// coded one straight into a new page again. -1 when there is none.
int historyTarget(const std::vector<std::string>& addresses, int current, int step);

// The content of the generated pages as each history entry showed it. The page
// files keep fixed names and are overwritten by the next request, so going back
// to an entry puts its content into the file again before the browser reads it.
class PageSnapshots final {
public:
    // A page file the browser is about to show (read now, right after it was written).
    void expect(const QString& address, const QString& file);
    // The browser shows address as a new history entry index (later entries are
    // gone); the page expected is kept when address is another one.
    void committed(int index, const QString& address);
    // Before moving to entry index with this address: writes its page back.
    // False when there is nothing to restore or the file cannot be written.
    bool restore(int index, const QString& address) const;

private:
    struct Snapshot {
        QString address;
        QString file;
        QByteArray content;
    };
    Snapshot m_pending;
    std::map<int, Snapshot> m_entries;
};

} // namespace qelm::viewerui
