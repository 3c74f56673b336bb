/*
 * Builds the navigation tree as a flat list of nodes, each naming its parent by key. initTreeMenu
 * loads every subgroup and document once, groups them by parent key, sizes the node vector and the
 * key index, then fills four sections in order, each from its own group query. add makes each key
 * unique and records it in NodeKeyIndex, which finds nodes by their position in m_nodes. expand
 * marks a node open by its key. At the end, the loaded rows are dropped and the nodes are moved
 * out.
 */
#include <viewer/nodekeyindex.h>

#include <viewer/catalog.h>
#include <viewer/text.h>
#include <viewer/treemenu.h>

#include <shell/folders.h>

#include <algorithm>

#include <viewer/treesections.h>

namespace qelm::viewer {

using namespace treesections;

namespace {

// Every subgroup, each group's in code order (ties in key order, as the code index gives them).
const std::string kAllSubgroups =
    std::string("SELECT s.*, ") + kFirstPriceColumn + " FROM subdiretorios s ORDER BY s.ID_DIR, s.codigo, s.ID";

// Every document, each subgroup's in key order.
constexpr const char* kAllDocuments = "SELECT * FROM arquivos ORDER BY ID_SUB, ID";

} // namespace

TreeMenu::TreeMenu(const PageContext& context) : TreeMenu(context.catalog, context.cAppPath) {}

// The index reads keys through positions in m_nodes, so those positions stay valid only while
// nodes are appended and never removed.
TreeMenu::TreeMenu(Catalog& catalog, std::string cAppPath)
    : m_catalog(catalog), m_appPath(std::move(cAppPath)), m_keys(std::make_unique<NodeKeyIndex>(m_nodes)) {}

TreeMenu::~TreeMenu() = default;

std::vector<TreeNode> TreeMenu::initTreeMenu() {
    // The nodes of a previous build were moved out, so the vector is cleared before reuse.
    m_nodes.clear();
    m_subgroups.clear();
    // Subgroups without a group key are dropped, because no group can reach them.
    for (SubgroupRow& row : readSubgroups(m_catalog, kAllSubgroups))
        if (row.groupKey)
            m_subgroups[*row.groupKey].push_back(std::move(row));
    m_documents = readDocuments(m_catalog, kAllDocuments);
    // About one node per document and a few per subgroup: room for them all at once.
    std::size_t expected = 64;
    for (const auto& [group, subgroups] : m_subgroups)
        expected += 4 * subgroups.size();
    for (const auto& [subgroup, documents] : m_documents)
        expected += documents.size();
    // For example, 10 subgroups and 100 documents give 64 + 40 + 100 = 204 nodes. The index then
    // starts with 512 slots, enough to avoid growing while staying at most half full.
    m_nodes.reserve(expected);
    m_keys->clear(expected);
    section1();
    section2();
    section3();
    section4();
    // After the build, the rows and index are released. clear(0) shrinks the index back to 64
    // slots.
    m_subgroups.clear();
    m_documents.clear();
    m_keys->clear(0);
    // m_nodes is left moved-from, which is why the next build clears it first.
    return std::move(m_nodes);
}

std::vector<TreeMenu::Group> TreeMenu::groups(const char* sql) {
    std::vector<Group> rows;
    // Each row gives its join key from "Id", plus its code and description, kept in the query's
    // order.
    for (dao::Recordset rs = m_catalog.query(sql); !rs.Eof(); rs.MoveNext())
        rows.push_back({joinKey(fieldValue(rs, "Id")), fieldText(rs, "codigo"), fieldText(rs, "descricao")});
    return rows;
}

std::vector<const DocumentRow*> TreeMenu::documents(const SubgroupRow& subgroup,
                                                    std::initializer_list<DocumentKind> kinds) {
    // Keeps the order of documentsOf. The pointers refer into m_documents and are valid only until
    // it is cleared at the end of initTreeMenu.
    std::vector<const DocumentRow*> list;
    for (const DocumentRow& doc : documentsOf(m_documents, subgroup))
        if (std::find(kinds.begin(), kinds.end(), doc.kind) != kinds.end())
            list.push_back(&doc);
    return list;
}

const std::vector<SubgroupRow>& TreeMenu::subgroupsOf(const Group& group) const {
    // A shared empty vector stands in for groups with no key or no subgroups, so callers can loop
    // over the result without checking first.
    static const std::vector<SubgroupRow> kNone;
    if (!group.key)
        return kNone;
    auto found = m_subgroups.find(*group.key);
    return found == m_subgroups.end() ? kNone : found->second;
}

std::string TreeMenu::documentPath(const Group& group, const SubgroupRow& subgroup, const std::string& nome) const {
    const char sep = shell::kDirSep;
    return m_appPath + "arvore" + sep + group.codigo + sep + subgroup.codigo + sep + nome;
}

std::string TreeMenu::add(const std::string& parent, const std::string& key, const std::string& text, int image,
                          int selectedImage, const std::string& tag) {
    // A taken key gets a suffix: if "vol2" exists, the next one is "vol2:2", then "vol2:3". The
    // key actually used is returned, so children attach to the right node.
    std::string unique = key;
    for (int k = 2; m_keys->contains(unique); ++k)
        unique = key + ":" + std::to_string(k);
    m_nodes.push_back({parent, unique, text, image, selectedImage, tag, false});
    m_keys->add(m_nodes.size() - 1);
    return unique;
}

void TreeMenu::expand(const std::string& key) {
    // A key that is not found is ignored.
    const std::size_t found = m_keys->find(key);
    if (found != NodeKeyIndex::npos)
        m_nodes[found].expanded = true;
}

void TreeMenu::section1() {
    std::vector<Group> all = groups(kSection1Groups);
    if (all.empty())
        return;
    const std::vector<SubgroupRow>& subs = subgroupsOf(all.front());
    std::string root = add({}, "vol1", all.front().descricao, kImageBook, kImageBook);
    // The first group's subgroups sit directly under the book node. Its first subgroup is keyed
    // "vol11" alone, and the others "vol11" plus their code.
    for (std::size_t i = 0; i < subs.size(); ++i)
        section1Subgroup(root, i == 0 ? "vol11" : "vol11" + subs[i].codigo, all.front(), subs[i]);
    for (std::size_t g = 1; g < all.size(); ++g) {
        // Each later group becomes a folder under the root and holds its own subgroups.
        std::string folder = add(root, "vol1" + all[g].codigo, all[g].descricao, kImageFolder, kImageFolderOpen);
        for (const SubgroupRow& sub : subgroupsOf(all[g]))
            section1Subgroup(folder, "vol11" + sub.codigo, all[g], sub);
    }
    expand(root);
}

void TreeMenu::section1Subgroup(const std::string& parent, const std::string& key, const Group& group,
                                const SubgroupRow& subgroup) {
    // Each kind is sorted by code. The documents are added as "other" documents, then
    // specifications keyed with "ET", then one drawings folder keyed by the first drawing's code.
    std::vector<const DocumentRow*> others = documents(subgroup, {DocumentKind::Other});
    std::vector<const DocumentRow*> specs = documents(subgroup, {DocumentKind::Spec});
    std::vector<const DocumentRow*> drawings = documents(subgroup, {DocumentKind::Drawing});
    sortByCode(others);
    sortByCode(specs);
    sortByCode(drawings);
    std::string node = add(parent, key, subgroup.descricao, kImageFolder, kImageFolderOpen);
    for (const DocumentRow* doc : others)
        add(node, doc->codigo, doc->descricao, kImagePageQuestion, kImagePageQuestion,
            documentPath(group, subgroup, doc->nome));
    for (const DocumentRow* doc : specs)
        add(node, "ET" + doc->codigo, doc->descricao, kImagePageE, kImagePageE,
            documentPath(group, subgroup, doc->nome));
    // The drawings folder is created only when the subgroup has drawings, so empty folders never
    // appear.
    if (!drawings.empty()) {
        std::string folder =
            add(node, "DP" + drawings.front()->codigo, kDrawingGroupText, kImageFolder, kImageFolderOpen);
        for (const DocumentRow* doc : drawings)
            add(folder, "DP2" + doc->codigo, doc->descricao, kImagePageDrawing, kImagePageDrawing,
                documentPath(group, subgroup, doc->nome));
    }
}

void TreeMenu::section2() {
    std::vector<Group> all = groups(kSection2Groups);
    if (all.empty())
        return;
    // Has the same shape as section 1, but holds only "other" documents, shown with dollar icons.
    std::string root = add({}, "vol2", all.front().descricao, kImageBook, kImageBook);
    for (const SubgroupRow& sub : subgroupsOf(all.front()))
        section2Subgroup(root, all.front(), sub);
    for (std::size_t g = 1; g < all.size(); ++g) {
        std::string folder = add(root, "vol2" + all[g].codigo, all[g].descricao, kImageFolder, kImageFolderOpen);
        for (const SubgroupRow& sub : subgroupsOf(all[g]))
            section2Subgroup(folder, all[g], sub);
    }
    expand(root);
}

void TreeMenu::section2Subgroup(const std::string& parent, const Group& group, const SubgroupRow& subgroup) {
    std::string node = add(parent, "vol21" + subgroup.codigo, subgroup.descricao, kImageFolder, kImageFolderOpen);
    std::vector<const DocumentRow*> others = documents(subgroup, {DocumentKind::Other});
    sortByCode(others);
    for (const DocumentRow* doc : others)
        add(node, doc->codigo, doc->descricao, kImagePageDollar, kImagePageDollar,
            documentPath(group, subgroup, doc->nome));
}

void TreeMenu::section3() {
    std::vector<Group> specGroups = groups(kSection3Root);
    std::vector<Group> all = groups(kSection3Groups);
    // The root is titled from the first specification group, or else from general text. When both
    // queries are empty, no root is made and no group is listed.
    std::string root;
    if (!specGroups.empty())
        root = add({}, "vol3", specGroups.front().descricao, kImageBook, kImageBook);
    else if (!all.empty())
        root = add({}, "vol3", kGeneralRootText, kImageBook, kImageBook);
    for (const Group& group : all) {
        std::string folder =
            add(root, "vol31" + group.codigo, group.codigo + " - " + group.descricao, kImageFolder, kImageFolderOpen);
        // n numbers the subgroups from 1 within each group. For example, n = 2 and code "0103"
        // give k = "20103", which tells apart subgroups that share a code.
        int n = 1;
        for (const SubgroupRow& sub : subgroupsOf(group))
            section3Subgroup(folder, group, sub, n++);
    }
    if (!root.empty())
        expand(root);
}

void TreeMenu::section3Subgroup(const std::string& parent, const Group& group, const SubgroupRow& subgroup, int n) {
    const std::string prefix = text::left(subgroup.codigo, 4);
    const std::string k = std::to_string(n) + subgroup.codigo;
    std::string node =
        add(parent, "vol311" + k, subgroup.codigo + " - " + subgroup.descricao, kImageFolder, kImageFolderOpen);

    std::vector<const DocumentRow*> docs = documents(subgroup, {DocumentKind::Spec, DocumentKind::Other});
    // Specifications and other documents are mixed and ordered by type, descending. The icon
    // depends on whether the type is "ET".
    sortByTypeDescending(docs);
    for (const DocumentRow* doc : docs) {
        int image = doc->tipo == "ET" ? kImagePageE : kImagePageChart;
        add(node, "vol31" + k + doc->codigo, doc->descricao, image, image, documentPath(group, subgroup, doc->nome));
    }
    // The tag "*" plus the subgroup's code makes nodeClick open that code's price page.
    if (subgroup.firstPrice)
        add(node, "vol31tp" + k + *subgroup.firstPrice, "Tabela de Preço do Serviço", kImagePageDollar,
            kImagePageDollar, "*" + subgroup.codigo);
    // nodeClick acts only on this tag's leading "#" and always opens the material page with fixed
    // arguments.
    if (subgroup.materiais.has_value() && *subgroup.materiais != 0)
        add(node, "vol31tm" + k + "TM", "Tabela de Material", kImagePageDollar, kImagePageDollar,
            "#SELECT * FROM tabela_materiais WHERE codigo LIKE '" + prefix + "*' AND codigo<>'" + prefix + "00'");

    std::vector<const DocumentRow*> drawings = documents(subgroup, {DocumentKind::Drawing});
    sortByCode(drawings);
    if (!drawings.empty()) {
        std::string folder = add(node, "vol321" + k, kDrawingGroupText, kImageFolder, kImageFolderOpen);
        for (const DocumentRow* doc : drawings)
            add(folder, "vol321" + k + doc->codigo, doc->descricao, kImagePageDrawing, kImagePageDrawing,
                documentPath(group, subgroup, doc->nome));
    }
}

void TreeMenu::section4() {
    std::vector<Group> all = groups(kSection4Groups);
    if (all.empty())
        return;
    // The root key "vol41" is the same prefix as the group folders' keys, "vol41" plus the group's
    // code.
    std::string root = add({}, "vol41", all.front().descricao, kImageBook, kImageBook);
    int n = 1;
    for (const SubgroupRow& sub : subgroupsOf(all.front()))
        section4Subgroup(root, all.front(), sub, n++);
    for (std::size_t g = 1; g < all.size(); ++g) {
        std::string folder = add(root, "vol41" + all[g].codigo, all[g].descricao, kImageFolder, kImageFolderOpen);
        n = 1;
        for (const SubgroupRow& sub : subgroupsOf(all[g]))
            section4Subgroup(folder, all[g], sub, n++);
    }
    expand(root);
}

void TreeMenu::section4Subgroup(const std::string& parent, const Group& group, const SubgroupRow& subgroup, int n) {
    const char sep = shell::kDirSep;
    // Subgroup nodes are keyed by n alone, so the same n in different groups repeats a key, and
    // add then appends a suffix.
    std::string node = add(parent, "vol411" + std::to_string(n), subgroup.descricao, kImageFolder, kImageFolderOpen);
    // Already in key order, as the section lists them.
    for (const DocumentRow* doc : documents(subgroup, {DocumentKind::Spec, DocumentKind::Other})) {
        bool coded = !doc->codigo.empty();
        int image = coded ? kImagePageQuestion : kImageInformation;
        // A document without a code lies directly in its group's folder.
        std::string path = m_appPath + "arvore" + sep + group.codigo + sep +
                           (coded ? subgroup.codigo + sep : std::string()) + doc->nome;
        // Document nodes are keyed by the document's ID, not its code, so documents without a code
        // still get distinct keys.
        add(node, "vol412" + doc->id, doc->descricao, image, image, path);
    }
}

std::vector<TreeNode> readTreeMenu(const std::string& cataloguePath, const std::string& cAppPath) {
    // The catalog is opened read-only and lives only for this build; the nodes are returned by
    // value.
    Catalog catalog = Catalog::openReadOnly(cataloguePath);
    return TreeMenu(catalog, cAppPath).initTreeMenu();
}

} // namespace qelm::viewer
