/*
 * Gives one object through which the viewer asks for its pages. Price, materials and search
 * requests are handed to member objects. The tree menu and node clicks go through a context built
 * on the catalogue and the support functions. Both constructors end in the second one, which owns
 * the catalogue.
 */
#include <viewer/treeclick.h>
#include <viewer/treemenu.h>
#include <viewer/viewercore.h>

namespace qelm::viewer {

ViewerCore::ViewerCore(SupportFunctions& support, std::string cAppPath)
    : ViewerCore(Catalog::openFromSystemFolder(support), support, std::move(cAppPath)) {}

ViewerCore::ViewerCore(Catalog catalog, SupportFunctions& support, std::string cAppPath)
    : m_catalog(std::move(catalog)), m_context{m_catalog, support, std::move(cAppPath)} {}

std::string ViewerCore::CreateQueryAndShowTP(const std::string& cCodeSearch) {
    return m_price.CreateQueryAndShowTP(cCodeSearch);
}

std::string ViewerCore::CreateQueryAndShowTM(const std::string& codigo, const std::string& Nivel) {
    return m_materials.CreateQueryAndShowTM(codigo, Nivel);
}

std::string ViewerCore::SearchMT(const std::string& cCodeSearch, std::string& cDescSearch,
                                 const std::string& cSelectSearch) {
    return m_materialsSearch.SearchMT(cCodeSearch, cDescSearch, cSelectSearch);
}

std::string ViewerCore::SearchSM(std::string& cCodeSearch, std::string& cDescSearch, const std::string& cSelectSearch) {
    return m_serviceSearch.SearchSM(cCodeSearch, cDescSearch, cSelectSearch);
}

std::vector<TreeNode> ViewerCore::initTreeMenu() {
    // A fresh TreeMenu is built on the shared context for each call.
    return TreeMenu(m_context).initTreeMenu();
}

void ViewerCore::nodeClick(const std::string& tag, Navigator& navigator) {
    // The call is qualified so that it reaches the free function from treeclick.h rather than this
    // member, which would hide it.
    viewer::nodeClick(tag, *this, navigator);
}

} // namespace qelm::viewer
