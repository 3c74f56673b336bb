/*
 * Drives navigation without a view. load runs a queue of addresses through the handlers' before
 * and complete events. Navigate is called from inside those events: it reports the address,
 * replaces the queue and marks the current navigation superseded, so its completion is skipped.
 */
#include "headlessbrowser.h"

#include <viewer/navigationhandlers.h>
#include <viewer/viewererror.h>

namespace qelm::viewer {

void HeadlessBrowser::Navigate(const std::string& url) {
    m_report(url);
    // Only the latest navigation goes on; anything queued before it is superseded too.
    m_pending.clear();
    m_pending.push_back(url);
    m_superseded = true;
}

void HeadlessBrowser::load(const std::string& url) {
    m_pending.assign(1, url);
    for (int count = 0; !m_pending.empty(); ++count) {
        if (count == kMaxNavigations)
            throw ViewerError("The navigation of '" + url + "' does not come to an end: the page address '" +
                              m_pending.front() + "' leads to itself again.");
        std::string current = m_pending.front();
        m_pending.pop_front();
        if (!m_handlers)
            continue;
        m_superseded = false;
        m_handlers->BeforeNavigate2(current);
        if (!m_superseded)
            m_handlers->NavigateComplete2(current);
    }
}

} // namespace qelm::viewer
