#pragma once

// Waiting for a conversion pool's events on the window's thread: its events
// (repaints, clicks) run meanwhile, and the wait ends as soon as a slot posts.

#include "conversionpool.h"

#include <QEventLoop>

namespace qelm::kestrin {

class EventLoopWaiter final : public EventWaiter {
public:
    void notify() override;
    void waitUntil(const std::function<bool()>& ready) override;

private:
    QEventLoop m_loop;
};

} // namespace qelm::kestrin
