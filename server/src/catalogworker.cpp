#include <server/catalogworker.h>
#include <server/fulltextpage.h>

#include <viewer/catalog.h>
#include <viewer/navigationhandlers.h>
#include <viewer/navigator.h>
#include <viewer/pagefile.h>

#include <exception>
#include <functional>

namespace qelm::server {

namespace {

// The browser as the handlers drive it: only the last address asked for counts.
class RecordingNavigator final : public viewer::Navigator {
public:
    void Navigate(const std::string& url) override {
        m_address = url;
        m_navigated = true;
    }
    void GoBack() override {}
    void GoForward() override {}

    bool navigated() const { return m_navigated; }
    const std::string& address() const { return m_address; }

private:
    std::string m_address;
    bool m_navigated = false;
};

// Runs a step of the core with its pages kept in memory, and turns where it
// navigated to into the answer.
CatalogAnswer answer(const std::function<void(RecordingNavigator&)>& step) {
    viewer::PageCapture capture;
    RecordingNavigator navigator;
    try {
        step(navigator);
    } catch (const std::exception& error) {
        // The engine's errors and the core's own: the catalogue could not give the page.
        return {CatalogAnswer::Kind::Failed, {}, {}, error.what()};
    }
    if (!navigator.navigated())
        return {};
    if (capture.page(navigator.address()))
        return {CatalogAnswer::Kind::Page, capture.take(navigator.address()), navigator.address(), {}};
    return {CatalogAnswer::Kind::Document, {}, navigator.address(), {}};
}

} // namespace

std::string ServerSupport::StripPathFile(const std::string& rsFileName) {
    std::size_t slash = rsFileName.rfind('/');
    return slash == std::string::npos ? rsFileName : rsFileName.substr(slash + 1);
}

CatalogWorker::CatalogWorker(const std::filesystem::path& catalogFile)
    : m_core(viewer::Catalog::openReadOnly(catalogFile.string()), m_support, "/"), m_searcher(catalogFile),
      m_api(catalogFile) {}

CatalogAnswer CatalogWorker::navigate(const std::string& address) {
    return answer([&](RecordingNavigator& navigator) {
        viewer::NavigationHandlers handlers(m_core, navigator, m_support);
        handlers.BeforeNavigate2(address);
        // A navigation the handler started supersedes the one under way, which then never completes.
        if (!navigator.navigated())
            handlers.NavigateComplete2(address);
    });
}

CatalogAnswer CatalogWorker::click(const std::string& tag) {
    return answer([&](RecordingNavigator& navigator) { m_core.nodeClick(tag, navigator); });
}

CatalogAnswer CatalogWorker::searchPage() {
    return answer([&](RecordingNavigator& navigator) { m_core.basSearch(navigator); });
}

CatalogAnswer CatalogWorker::materialsIndex() {
    return answer(
        [&](RecordingNavigator& navigator) { navigator.Navigate(m_core.CreateQueryAndShowTM("M000000000", "0")); });
}

std::vector<viewer::TreeNode> CatalogWorker::treeMenu() {
    return m_core.initTreeMenu();
}

std::string CatalogWorker::fullTextPage(std::string_view addressQuery) {
    FullTextRequest request = fullTextRequest(addressQuery);
    fulltext::Results results;
    const bool available = m_searcher.available();
    if (available && viewer::hasSearchWords(request.query)) {
        results = m_searcher.search(request.query, FullTextPage::offsetOf(request.page), FullTextPage::kHitsPerPage);
        // A page past the last (an old link, a number typed by hand): the last page.
        const std::int64_t lastPage = (results.total + FullTextPage::kHitsPerPage - 1) / FullTextPage::kHitsPerPage;
        if (results.hits.empty() && lastPage > 0 && request.page > lastPage) {
            request.page = lastPage;
            results = m_searcher.search(request.query, FullTextPage::offsetOf(lastPage), FullTextPage::kHitsPerPage);
        }
    }
    return FullTextPage::render(request, results, available);
}

} // namespace qelm::server
