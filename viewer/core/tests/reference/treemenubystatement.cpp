/*
 * Builds the tree menu's nodes in four sections, reading groups, subgroups and each subgroup's
 * documents with separate catalog queries. initTreeMenu resets the shared node list and key set,
 * then runs section1 through section4 in that order. Every node goes through add, which keeps keys
 * unique across the whole tree, and each section expands its root when it is done. Document nodes
 * carry their file path as tag, while price and materials nodes carry a tag starting with '*' or
 * '#'.
 */
#include "treemenubystatement.h"
#include <viewer/catalog.h>
#include <viewer/text.h>
#include <viewer/treemenu.h>

#include <shell/folders.h>

#include <viewer/treesections.h>

namespace qelm::viewer {

using namespace treesections;

// Clearing both members lets the object be called again. Keys stay unique across sections because
// all four share m_keys. The finished list is moved out to the caller.
std::vector<TreeNode> TreeMenuByStatement::initTreeMenu() {
    m_nodes.clear();
    m_keys.clear();
    section1();
    section2();
    section3();
    section4();
    return std::move(m_nodes);
}

std::vector<TreeMenuByStatement::Row> TreeMenuByStatement::groups(const char* sql) {
    std::vector<Row> rows;
    // materiais stays false for groups; only subgroups reads that field.
    for (dao::Recordset rs = m_context.catalog.query(sql); !rs.Eof(); rs.MoveNext())
        rows.push_back({fieldValue(rs, "Id"), fieldText(rs, "codigo"), fieldText(rs, "descricao")});
    return rows;
}

std::vector<TreeMenuByStatement::Row> TreeMenuByStatement::subgroups(const Row& group) {
    std::vector<Row> rows;
    dao::Recordset rs =
        m_context.catalog.query("SELECT * FROM subdiretorios WHERE ID_DIR=? ORDER BY codigo ASC", {group.id});
    for (; !rs.Eof(); rs.MoveNext()) {
        // A null or zero materiais gives false, and any other number gives true.
        std::optional<double> materials = fieldNumber(rs, "materiais");
        rows.push_back({fieldValue(rs, "Id"), fieldText(rs, "codigo"), fieldText(rs, "descricao"),
                        materials.has_value() && *materials != 0});
    }
    return rows;
}

std::string TreeMenuByStatement::documentPath(const Row& group, const Row& subgroup, const std::string& nome) const {
    const char sep = shell::kDirSep;
    // With '/' as separator, group 01, subgroup 010100 and nome et0101.pdf give the application
    // path followed by arvore/01/010100/et0101.pdf.
    return m_context.cAppPath + "arvore" + sep + group.codigo + sep + subgroup.codigo + sep + nome;
}

std::string TreeMenuByStatement::add(const std::string& parent, const std::string& key, const std::string& text,
                                     int image, int selectedImage, const std::string& tag) {
    // A key already taken gets ":2", then ":3" and so on: adding ET0101 three times yields ET0101,
    // ET0101:2 and ET0101:3. Callers must attach children to the returned key, since it can differ
    // from the one asked for. An empty parent makes a root node.
    std::string unique = key;
    for (int k = 2; m_keys.contains(unique); ++k)
        unique = key + ":" + std::to_string(k);
    m_keys.insert(unique);
    m_nodes.push_back({parent, unique, text, image, selectedImage, tag, false});
    return unique;
}

// Keys are unique, so at most one node is marked expanded.
void TreeMenuByStatement::expand(const std::string& key) {
    for (TreeNode& node : m_nodes)
        if (node.key == key)
            node.expanded = true;
}

void TreeMenuByStatement::section1() {
    // No group means no section 1 nodes. The first group names the vol1 root, and its subgroups
    // sit directly under that root; only its first subgroup gets the bare key vol11.
    std::vector<Row> all = groups(kSection1Groups);
    if (all.empty())
        return;
    std::vector<Row> subs = subgroups(all.front());
    std::string root = add({}, "vol1", all.front().descricao, kImageBook, kImageBook);
    for (std::size_t i = 0; i < subs.size(); ++i)
        section1Subgroup(root, i == 0 ? "vol11" : "vol11" + subs[i].codigo, all.front(), subs[i]);
    // Each further group becomes a folder keyed vol1 plus its code, holding subgroups keyed vol11
    // plus their code.
    for (std::size_t g = 1; g < all.size(); ++g) {
        std::string folder = add(root, "vol1" + all[g].codigo, all[g].descricao, kImageFolder, kImageFolderOpen);
        for (const Row& sub : subgroups(all[g]))
            section1Subgroup(folder, "vol11" + sub.codigo, all[g], sub);
    }
    expand(root);
}

void TreeMenuByStatement::section1Subgroup(const std::string& parent, const std::string& key, const Row& group,
                                           const Row& subgroup) {
    Catalog& catalog = m_context.catalog;
    // All three lists are queried before the subgroup's node is added. Its children follow in this
    // order: other types, then ET documents, then at most one drawings folder.
    dao::Recordset specs =
        catalog.query("SELECT * FROM arquivos WHERE ID_SUB=? AND tipo='ET' ORDER BY codigo ASC", {subgroup.id});
    dao::Recordset drawings =
        catalog.query("SELECT * FROM arquivos WHERE ID_SUB=? AND tipo='DP' ORDER BY codigo ASC", {subgroup.id});
    dao::Recordset others = catalog.query(
        "SELECT * FROM arquivos WHERE ID_SUB=? AND tipo<>'DP' AND tipo<>'ET' ORDER BY codigo ASC", {subgroup.id});

    std::string node = add(parent, key, subgroup.descricao, kImageFolder, kImageFolderOpen);
    // Documents of other types are keyed by their bare code, and ET documents by ET plus their
    // code; clashes get add's suffix.
    for (; !others.Eof(); others.MoveNext())
        add(node, fieldText(others, "codigo"), fieldText(others, "descricao"), kImagePageQuestion, kImagePageQuestion,
            documentPath(group, subgroup, fieldText(others, "nome")));
    for (; !specs.Eof(); specs.MoveNext())
        add(node, "ET" + fieldText(specs, "codigo"), fieldText(specs, "descricao"), kImagePageE, kImagePageE,
            documentPath(group, subgroup, fieldText(specs, "nome")));
    // The drawings folder exists only when there is a DP document. It is keyed by DP plus the
    // first drawing's code, and each drawing by DP2 plus its code.
    if (!drawings.Eof()) {
        std::string folder =
            add(node, "DP" + fieldText(drawings, "codigo"), kDrawingGroupText, kImageFolder, kImageFolderOpen);
        for (; !drawings.Eof(); drawings.MoveNext())
            add(folder, "DP2" + fieldText(drawings, "codigo"), fieldText(drawings, "descricao"), kImagePageDrawing,
                kImagePageDrawing, documentPath(group, subgroup, fieldText(drawings, "nome")));
    }
}

// Same layout as section 1, with root vol2 and subgroup keys vol21 plus code, except that its
// subgroups list only documents that are neither DP nor ET, with the dollar icon.
void TreeMenuByStatement::section2() {
    std::vector<Row> all = groups(kSection2Groups);
    if (all.empty())
        return;
    std::string root = add({}, "vol2", all.front().descricao, kImageBook, kImageBook);
    for (const Row& sub : subgroups(all.front()))
        section2Subgroup(root, all.front(), sub);
    for (std::size_t g = 1; g < all.size(); ++g) {
        std::string folder = add(root, "vol2" + all[g].codigo, all[g].descricao, kImageFolder, kImageFolderOpen);
        for (const Row& sub : subgroups(all[g]))
            section2Subgroup(folder, all[g], sub);
    }
    expand(root);
}

void TreeMenuByStatement::section2Subgroup(const std::string& parent, const Row& group, const Row& subgroup) {
    std::string node = add(parent, "vol21" + subgroup.codigo, subgroup.descricao, kImageFolder, kImageFolderOpen);
    dao::Recordset docs = m_context.catalog.query(
        "SELECT * FROM arquivos WHERE ID_SUB=? AND tipo<>'DP' AND tipo<>'ET' ORDER BY codigo ASC", {subgroup.id});
    for (; !docs.Eof(); docs.MoveNext())
        add(node, fieldText(docs, "codigo"), fieldText(docs, "descricao"), kImagePageDollar, kImagePageDollar,
            documentPath(group, subgroup, fieldText(docs, "nome")));
}

void TreeMenuByStatement::section3() {
    // The root takes the first kSection3Root row's description, or TreeMenu::kGeneralRootText when
    // there is none but section 3 has groups. With neither, nothing is added. Group folders show
    // code and description.
    std::vector<Row> specGroups = groups(kSection3Root);
    std::vector<Row> all = groups(kSection3Groups);
    std::string root;
    if (!specGroups.empty())
        root = add({}, "vol3", specGroups.front().descricao, kImageBook, kImageBook);
    else if (!all.empty())
        root = add({}, "vol3", TreeMenu::kGeneralRootText, kImageBook, kImageBook);
    for (const Row& group : all) {
        std::string folder =
            add(root, "vol31" + group.codigo, group.codigo + " - " + group.descricao, kImageFolder, kImageFolderOpen);
        // n numbers each group's subgroups from 1, and that number becomes part of their keys.
        int n = 1;
        for (const Row& sub : subgroups(group))
            section3Subgroup(folder, group, sub, n++);
    }
    if (!root.empty())
        expand(root);
}

void TreeMenuByStatement::section3Subgroup(const std::string& parent, const Row& group, const Row& subgroup, int n) {
    Catalog& catalog = m_context.catalog;
    const std::string prefix = text::left(subgroup.codigo, 4);
    // k joins the ordinal and the code: the second subgroup 010200 gives k = 2010200 and the node
    // key vol3112010200.
    const std::string k = std::to_string(n) + subgroup.codigo;
    std::string node =
        add(parent, "vol311" + k, subgroup.codigo + " - " + subgroup.descricao, kImageFolder, kImageFolderOpen);

    // Every non-DP document is listed here, ET included, sorted by type in descending order. ET
    // documents get the E icon and all others the chart icon.
    dao::Recordset docs =
        catalog.query("SELECT * FROM arquivos WHERE ID_SUB=? And TIPO <> 'DP' ORDER BY tipo DESC", {subgroup.id});
    for (; !docs.Eof(); docs.MoveNext()) {
        int image = fieldText(docs, "tipo") == "ET" ? kImagePageE : kImagePageChart;
        add(node, "vol31" + k + fieldText(docs, "codigo"), fieldText(docs, "descricao"), image, image,
            documentPath(group, subgroup, fieldText(docs, "nome")));
    }
    docs.Close();

    // Same price test as the search: one node is added when a price code shares the first four
    // characters and is not the prefix plus 00. Its key holds the first such code, but its tag is
    // '*' plus the subgroup's own code.
    dao::Recordset prices =
        catalog.query("SELECT * FROM tabela_precos WHERE codigo LIKE ? AND codigo <> ?", {prefix + "*", prefix + "00"});
    if (!prices.Eof())
        add(node, "vol31tp" + k + fieldText(prices, "codigo"), "Tabela de Preço do Serviço", kImagePageDollar,
            kImagePageDollar, "*" + subgroup.codigo);
    prices.Close();

    // The tag is '#' followed by a statement over tabela_materiais for the same prefix; for
    // subgroup 010100 it selects codigo LIKE '0101*' other than '010100'.
    if (subgroup.materiais)
        add(node, "vol31tm" + k + "TM", "Tabela de Material", kImagePageDollar, kImagePageDollar,
            "#SELECT * FROM tabela_materiais WHERE codigo LIKE '" + prefix + "*' AND codigo<>'" + prefix + "00'");

    dao::Recordset drawings =
        catalog.query("SELECT * FROM arquivos WHERE ID_SUB=? And TIPO = 'DP' ORDER BY codigo ASC", {subgroup.id});
    if (!drawings.Eof()) {
        // Drawings get a folder keyed vol321 plus k, and each drawing is keyed by that plus its
        // code.
        std::string folder = add(node, "vol321" + k, kDrawingGroupText, kImageFolder, kImageFolderOpen);
        for (; !drawings.Eof(); drawings.MoveNext())
            add(folder, "vol321" + k + fieldText(drawings, "codigo"), fieldText(drawings, "descricao"),
                kImagePageDrawing, kImagePageDrawing, documentPath(group, subgroup, fieldText(drawings, "nome")));
    }
}

void TreeMenuByStatement::section4() {
    std::vector<Row> all = groups(kSection4Groups);
    if (all.empty())
        return;
    // Root vol41 holds the first group's subgroups, and each further group's folder holds its own.
    // n restarts at 1 for each group, so keys vol411 plus n repeat and add suffixes them: the
    // first subgroup of the second group becomes vol4111:2.
    std::string root = add({}, "vol41", all.front().descricao, kImageBook, kImageBook);
    int n = 1;
    for (const Row& sub : subgroups(all.front()))
        section4Subgroup(root, all.front(), sub, n++);
    for (std::size_t g = 1; g < all.size(); ++g) {
        std::string folder = add(root, "vol41" + all[g].codigo, all[g].descricao, kImageFolder, kImageFolderOpen);
        n = 1;
        for (const Row& sub : subgroups(all[g]))
            section4Subgroup(folder, all[g], sub, n++);
    }
    expand(root);
}

void TreeMenuByStatement::section4Subgroup(const std::string& parent, const Row& group, const Row& subgroup, int n) {
    const char sep = shell::kDirSep;
    std::string node = add(parent, "vol411" + std::to_string(n), subgroup.descricao, kImageFolder, kImageFolderOpen);
    // Documents other than DP come in ID order and are keyed vol412 plus their ID.
    dao::Recordset docs =
        m_context.catalog.query("SELECT * FROM arquivos WHERE ID_SUB=? And TIPO <> 'DP' ORDER BY ID", {subgroup.id});
    for (; !docs.Eof(); docs.MoveNext()) {
        // Coded documents get the question icon and uncoded ones the information icon.
        bool coded = !fieldText(docs, "codigo").empty();
        int image = coded ? kImagePageQuestion : kImageInformation;
        // A document without a code lies directly in its group's folder.
        std::string path = m_context.cAppPath + "arvore" + sep + group.codigo + sep +
                           (coded ? subgroup.codigo + sep : std::string()) + fieldText(docs, "nome");
        add(node, "vol412" + fieldText(docs, "ID"), fieldText(docs, "descricao"), image, image, path);
    }
}

} // namespace qelm::viewer
