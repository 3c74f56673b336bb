#pragma once

#include <viewer/catalogrows.h>
#include <viewer/pagecontext.h>
#include <viewer/treenode.h>

#include <com/variant.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qelm::viewer {

class NodeKeyIndex;

// Builds the tree menu from the catalogue: four sections under the roots
// "vol1" (procedures), "vol2" (price documents), "vol3" (the general groups
// with their documents, tables and drawings) and "vol41" (orientation).
//
// The first three sections were laid out for one group each (and section 1
// for one subgroup); further groups and subgroups are shown too, after the
// ones laid out: a further group as a folder under its section's root, a
// further subgroup of section 1 beside "vol11". The general groups get a root
// "vol3" of their own when there is no "ET" group. A key already in use gets
// ":2", ":3", ... so that every node can be added.
//
// It reads the catalogue in sets: the groups of each section, every subgroup
// with the first row of its price list, and every document, in few statements
// ordered by the engine and grouped here by subgroup; each list of documents
// is then put in the order its section shows (the orders of the engine's
// collation, ties in key order).
class TreeMenu final {
public:
    explicit TreeMenu(const PageContext& context);
    // The same from any open catalogue: the tree reads only the catalogue and the application folder.
    TreeMenu(Catalog& catalog, std::string cAppPath);
    ~TreeMenu();

    // The nodes in the order they are added; throws the engine's error when a query fails.
    std::vector<TreeNode> initTreeMenu();

    // The root text of the general groups when the catalogue has no "ET" group.
    static constexpr const char* kGeneralRootText = "Especificações Técnicas";

private:
    struct Group {
        std::optional<std::int64_t> key;
        std::string codigo;
        std::string descricao;
    };
    using SubgroupsByGroup = std::unordered_map<std::int64_t, std::vector<SubgroupRow>>;

    std::vector<Group> groups(const char* sql);
    const std::vector<SubgroupRow>& subgroupsOf(const Group& group) const;
    std::string documentPath(const Group& group, const SubgroupRow& subgroup, const std::string& nome) const;
    // Adds a node and returns the key it got.
    std::string add(const std::string& parent, const std::string& key, const std::string& text, int image,
                    int selectedImage, const std::string& tag = {});
    void expand(const std::string& key);

    void section1();
    void section1Subgroup(const std::string& parent, const std::string& key, const Group& group,
                          const SubgroupRow& subgroup);
    void section2();
    void section2Subgroup(const std::string& parent, const Group& group, const SubgroupRow& subgroup);
    void section3();
    void section3Subgroup(const std::string& parent, const Group& group, const SubgroupRow& subgroup, int n);
    void section4();
    void section4Subgroup(const std::string& parent, const Group& group, const SubgroupRow& subgroup, int n);
    // The subgroup's documents of the kinds given, in key order.
    std::vector<const DocumentRow*> documents(const SubgroupRow& subgroup, std::initializer_list<DocumentKind> kinds);

    Catalog& m_catalog;
    std::string m_appPath;
    SubgroupsByGroup m_subgroups;
    DocumentsBySubgroup m_documents;
    std::vector<TreeNode> m_nodes;
    std::unique_ptr<NodeKeyIndex> m_keys;
};

// The tree menu of the catalogue file at the path, read through a connection of
// its own that only reads: the nodes the main window's catalogue gives, read
// where that connection is not at hand yet (on another thread, while the
// program waits). Throws the engine's error as initTreeMenu does.
std::vector<TreeNode> readTreeMenu(const std::string& cataloguePath, const std::string& cAppPath);

} // namespace qelm::viewer
