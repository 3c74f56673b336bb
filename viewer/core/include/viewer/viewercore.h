#pragma once

#include <viewer/catalog.h>
#include <viewer/fulltextsearch.h>
#include <viewer/groupsearch.h>
#include <viewer/materialspage.h>
#include <viewer/materialssearch.h>
#include <viewer/pagecontext.h>
#include <viewer/pagegenerators.h>
#include <viewer/pricepage.h>
#include <viewer/searchpage.h>
#include <viewer/servicesearch.h>
#include <viewer/treenode.h>

#include <string>
#include <vector>

namespace qelm::viewer {

class Navigator;
class SupportFunctions;

// Everything of the main window that is not a window: the open catalogue,
// the page generators, the tree menu and its click. The window (or the
// headless program) owns one and routes its events here.
class ViewerCore final : public PageGenerators {
public:
    // Opens the catalogue of the system folder; throws dao::DaoError with the
    // engine's text, or ViewerError when there is no system folder.
    ViewerCore(SupportFunctions& support, std::string cAppPath);
    ViewerCore(Catalog catalog, SupportFunctions& support, std::string cAppPath);
    ViewerCore(const ViewerCore&) = delete;
    ViewerCore& operator=(const ViewerCore&) = delete;

    const std::string& cAppPath() const { return m_context.cAppPath; }
    Catalog& catalog() { return m_catalog; }
    SupportFunctions& support() { return m_context.support; }
    const PageContext& context() const { return m_context; }

    void basSearch(Navigator& navigator) { m_search.basSearch(navigator); }
    std::string CreateSearchPage() { return m_search.CreateSearchPage(); }
    std::string CreateQueryAndShowTP(const std::string& cCodeSearch) override;
    std::string cabecalho(const std::string& cCodeSearch) { return m_price.cabecalho(cCodeSearch); }
    std::string imprime(const std::string& cCodeSearch) { return m_price.imprime(cCodeSearch); }
    std::string CreateQueryAndShowTM(const std::string& codigo, const std::string& Nivel) override;
    std::string ImprimeMT(const std::string& codigo, const std::string& Nivel, const std::string& cFileHmtl) {
        return m_materials.ImprimeMT(codigo, Nivel, cFileHmtl);
    }
    std::string SearchMT(const std::string& cCodeSearch, std::string& cDescSearch,
                         const std::string& cSelectSearch) override;
    std::string SearchSM(std::string& cCodeSearch, std::string& cDescSearch, const std::string& cSelectSearch) override;
    std::string SearchDesc(std::string& cDescSearch) { return m_groups.SearchDesc(cDescSearch); }
    // The search inside the documents' text: writes "busca.html" and returns its path.
    std::string SearchFullText(const std::string& query) { return m_fullText.SearchFullText(query); }
    // Whether the catalogue has the index that search reads (an older CD has none).
    bool fullTextAvailable() { return m_fullText.available(); }

    // The tree menu, built from the catalogue.
    std::vector<TreeNode> initTreeMenu();
    // The click of a node with this tag.
    void nodeClick(const std::string& tag, Navigator& navigator);

private:
    Catalog m_catalog;
    PageContext m_context;
    PricePage m_price{m_context};
    MaterialsPage m_materials{m_context};
    MaterialsSearch m_materialsSearch{m_context};
    SearchPage m_search{m_context};
    ServiceSearch m_serviceSearch{m_context};
    GroupSearch m_groups{m_context};
    FullTextSearch m_fullText{m_context};
};

} // namespace qelm::viewer
