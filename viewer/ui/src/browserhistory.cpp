#include <viewerui/browserhistory.h>

#include <viewer/addressclassifier.h>

#include <QFile>
#include <QSaveFile>

namespace qelm::viewerui {

bool isCodedAddress(std::string_view url) {
    return !viewer::classifyBeforeNavigate(url).empty() || !viewer::classifyNavigateComplete(url).empty();
}

int historyTarget(const std::vector<std::string>& addresses, int current, int step) {
    const int count = static_cast<int>(addresses.size());
    if (step == 0 || current < 0 || current >= count)
        return -1;
    for (int at = current + step; at >= 0 && at < count; at += step)
        if (!isCodedAddress(addresses[at]))
            return at;
    return -1;
}

void PageSnapshots::expect(const QString& address, const QString& file) {
    QFile page(file);
    if (!page.open(QIODevice::ReadOnly)) {
        m_pending = {};
        return;
    }
    m_pending = {address, file, page.readAll()};
}

void PageSnapshots::committed(int index, const QString& address) {
    m_entries.erase(m_entries.lower_bound(index), m_entries.end());
    // Another page (a document, or an address a handler answers) leaves the
    // expected one waiting for its own turn.
    if (!m_pending.address.isEmpty() && m_pending.address == address) {
        m_entries[index] = m_pending;
        m_pending = {};
    }
}

bool PageSnapshots::restore(int index, const QString& address) const {
    auto entry = m_entries.find(index);
    if (entry == m_entries.end() || entry->second.address != address)
        return false;
    QSaveFile page(entry->second.file);
    if (!page.open(QIODevice::WriteOnly) || page.write(entry->second.content) != entry->second.content.size())
        return false;
    return page.commit();
}

} // namespace qelm::viewerui
