/*
 * Keeps the browser's history as a list of steps and a current index, -1 while empty. Adding a
 * step drops every step after the current one, and moving goes one step at a time. The two free
 * functions read a generated page's bytes for a step and write them back before the step is shown
 * again.
 */
#include <viewerui/browserhistory.h>

#include <viewer/addressclassifier.h>

#include <QFile>
#include <QSaveFile>

namespace qelm::viewerui {

bool isCodedAddress(std::string_view url) {
    return !viewer::classifyBeforeNavigate(url).empty() || !viewer::classifyNavigateComplete(url).empty();
}

void BrowserHistory::add(HistoryStep step) {
    // The list is cut to just after the current step. For example, with 3 steps and current 0, one
    // step is kept and the new one becomes the second; with an empty history, resize(0) keeps
    // nothing.
    m_steps.resize(static_cast<std::size_t>(m_current + 1));
    m_steps.push_back(std::move(step));
    m_current = size() - 1;
}

const HistoryStep* BrowserHistory::peek(int direction) const {
    // Only one step back or forward is allowed; any other direction gives null.
    if (direction != -1 && direction != 1)
        return nullptr;
    const int target = m_current + direction;
    return target >= 0 && target < size() ? &m_steps[static_cast<std::size_t>(target)] : nullptr;
}

const HistoryStep* BrowserHistory::move(int direction) {
    const HistoryStep* target = peek(direction);
    if (target)
        m_current += direction;
    return target;
}

const HistoryStep* BrowserHistory::current() const {
    return m_current >= 0 ? &m_steps[static_cast<std::size_t>(m_current)] : nullptr;
}

void BrowserHistory::keepPosition(const QPoint& position) {
    if (m_current >= 0)
        m_steps[static_cast<std::size_t>(m_current)].position = position;
}

QByteArray readPageFile(const QString& file) {
    QFile page(file);
    return page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray();
}

bool restorePageFile(const HistoryStep& step) {
    // A step without a page file has nothing to restore and counts as restored.
    if (step.pageFile.isEmpty())
        return true;
    QSaveFile page(step.pageFile);
    // QSaveFile replaces the page file only on commit. When opening fails or fewer bytes are
    // written, it returns without committing and the old file stays as it was.
    if (!page.open(QIODevice::WriteOnly) || page.write(step.content) != step.content.size())
        return false;
    return page.commit();
}

} // namespace qelm::viewerui
