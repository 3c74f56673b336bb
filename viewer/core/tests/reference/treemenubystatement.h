#pragma once

#include <viewer/pagecontext.h>
#include <viewer/treenode.h>

#include <com/variant.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace qelm::viewer {

// The tree menu read one statement per group, subgroup and document list:
// the reference the set-based TreeMenu is checked and measured against. It
// gives the same nodes (see TreeMenu for the layout).
class TreeMenuByStatement final {
public:
    explicit TreeMenuByStatement(const PageContext& context) : m_context(context) {}

    // The nodes in the order they are added; throws the engine's error when a query fails.
    std::vector<TreeNode> initTreeMenu();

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
