#pragma once

#include <viewer/pagecontext.h>
#include <viewer/treenode.h>

#include <com/variant.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace qelm::viewer {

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
class TreeMenu final {
public:
    explicit TreeMenu(const PageContext& context) : m_context(context) {}

    // The nodes in the order they are added; throws the engine's error when a query fails.
    std::vector<TreeNode> initTreeMenu();

    // The root text of the general groups when the catalogue has no "ET" group.
    static constexpr const char* kGeneralRootText = "Especificações Técnicas";

private:
    struct Row {
        com::Variant id;
        std::string codigo;
        std::string descricao;
        bool materiais = false;
    };

    std::vector<Row> groups(const char* sql);
    std::vector<Row> subgroups(const Row& group);
    std::string documentPath(const Row& group, const Row& subgroup, const std::string& nome) const;
    // Adds a node and returns the key it got.
    std::string add(const std::string& parent, const std::string& key, const std::string& text, int image,
                    int selectedImage, const std::string& tag = {});
    void expand(const std::string& key);

    void section1();
    void section1Subgroup(const std::string& parent, const std::string& key, const Row& group, const Row& subgroup);
    void section2();
    void section2Subgroup(const std::string& parent, const Row& group, const Row& subgroup);
    void section3();
    void section3Subgroup(const std::string& parent, const Row& group, const Row& subgroup, int n);
    void section4();
    void section4Subgroup(const std::string& parent, const Row& group, const Row& subgroup, int n);

    const PageContext& m_context;
    std::vector<TreeNode> m_nodes;
    std::unordered_set<std::string> m_keys;
};

} // namespace qelm::viewer
