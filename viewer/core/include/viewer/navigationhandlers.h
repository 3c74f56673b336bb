#pragma once

#include <string>

namespace qelm::viewer {

class Navigator;
class PageGenerators;
class SupportFunctions;

// The two browser events the viewer watches. Addresses that carry codes or
// search words become the generated page they ask for, and the browser is sent
// there; every other address is left to the browser.
class NavigationHandlers final {
public:
    NavigationHandlers(PageGenerators& pages, Navigator& navigator, SupportFunctions& support)
        : m_pages(pages), m_navigator(navigator), m_support(support) {}

    // Raised before every navigation; never cancels it.
    void BeforeNavigate2(const std::string& url);
    // Raised when a navigation has completed (also for an address naming no file).
    void NavigateComplete2(const std::string& url);

private:
    bool isFrame(const std::string& url);

    PageGenerators& m_pages;
    Navigator& m_navigator;
    SupportFunctions& m_support;
};

} // namespace qelm::viewer
