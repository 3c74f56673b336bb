#include "eventloopwaiter.h"

#include <QMetaObject>

namespace qelm::kestrin {

// The quit is queued: it reaches the loop even when it is sent before the loop runs.
void EventLoopWaiter::notify() {
    QMetaObject::invokeMethod(
        &m_loop, [this] { m_loop.quit(); }, Qt::QueuedConnection);
}

void EventLoopWaiter::waitUntil(const std::function<bool()>& ready) {
    while (!ready())
        m_loop.exec();
}

} // namespace qelm::kestrin
