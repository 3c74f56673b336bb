/*
 * Turns browser navigation events into generated pages. Unless the address is an untitled frame,
 * it is classified into actions, each action runs one page generator, and the browser is sent to
 * the path that generator returns.
 */
#include <viewer/addressclassifier.h>
#include <viewer/navigationhandlers.h>
#include <viewer/navigator.h>
#include <viewer/pagegenerators.h>
#include <viewer/supportfunctions.h>

namespace qelm::viewer {

namespace {

// The service search gets an empty third argument, and the index action opens the root code at
// level 0. A kind not listed gives an empty path.
std::string run(PageGenerators& pages, AddressAction& action) {
    using Kind = AddressAction::Kind;
    switch (action.kind) {
    case Kind::MaterialsTable:
        return pages.CreateQueryAndShowTM(action.first, action.second);
    case Kind::ServiceSearch:
        return pages.SearchSM(action.first, action.second, {});
    case Kind::MaterialsSearch:
        return pages.SearchMT(action.first, action.second, action.third);
    case Kind::PriceTable:
        return pages.CreateQueryAndShowTP(action.first);
    case Kind::MaterialsIndex:
        return pages.CreateQueryAndShowTM("M000000000", "0");
    }
    return {};
}

} // namespace

bool NavigationHandlers::isFrame(const std::string& url) {
    // The frame check strips paths through the support object's StripPathFile.
    return isUntitledFrame(url, [this](const std::string& path) { return m_support.StripPathFile(path); });
}

void NavigationHandlers::BeforeNavigate2(const std::string& url) {
    if (isFrame(url))
        return;
    // Each action triggers its own navigation, in the order the classifier returns them.
    for (AddressAction& action : classifyBeforeNavigate(url))
        m_navigator.Navigate(run(m_pages, action));
}

void NavigationHandlers::NavigateComplete2(const std::string& url) {
    if (isFrame(url))
        return;
    for (AddressAction& action : classifyNavigateComplete(url))
        m_navigator.Navigate(run(m_pages, action));
}

} // namespace qelm::viewer
