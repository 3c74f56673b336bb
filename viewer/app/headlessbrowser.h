#pragma once

#include <viewer/navigator.h>

#include <deque>
#include <functional>
#include <string>

namespace qelm::viewer {

class NavigationHandlers;

// The browser without a view: it raises the two navigation events for each
// address as the embedded browser does and reports every address the
// handlers send it to. A navigation started inside an event supersedes the
// one under way, whose completion is then never raised.
class HeadlessBrowser final : public Navigator {
public:
    explicit HeadlessBrowser(std::function<void(const std::string&)> report) : m_report(std::move(report)) {}

    void setHandlers(NavigationHandlers* handlers) { m_handlers = handlers; }

    // Loads the address and every address the handlers navigate to from it.
    // Throws ViewerError when the handlers keep navigating without end.
    void load(const std::string& url);

    void Navigate(const std::string& url) override;
    void GoBack() override {}
    void GoForward() override {}

private:
    static constexpr int kMaxNavigations = 32;

    std::function<void(const std::string&)> m_report;
    NavigationHandlers* m_handlers = nullptr;
    std::deque<std::string> m_pending;
    bool m_superseded = false;
};

} // namespace qelm::viewer
