/*
 * Checks how the viewer turns the groups, subgroups and documents tables into its catalogue tree,
 * and what a click on a node does. The fixture fills a fresh catalogue with six groups, their
 * subgroups and documents, and three price rows. Each test calls initTreeMenu on the core and
 * compares the flat node list, in which each node names its parent by key, against expected nodes.
 * Keys are built from the group's place in the layout (vol1 to vol41) and from the rows' codes or
 * IDs, so the tests also check that keys stay unique when further rows are added.
 */
#include "recordingnavigator.h"
#include "viewerfixture.h"

#include <viewer/navigator.h>
#include <viewer/treemenu.h>

#include <algorithm>
#include <set>
#include <vector>

namespace qelm::viewer::test {
namespace {

class ViewerTreeMenu : public ViewerFixture {
protected:
    void SetUp() override {
        // The base SetUp must run first, because it creates the catalogue and the core that every
        // insert below goes through.
        ViewerFixture::SetUp();
        group(1, "MP", "Manual de Procedimentos");
        group(2, "TP", "Tabelas de Preços");
        group(3, "ET", "Especificações Técnicas");
        group(4, "MO", "Manual de Orientação");
        group(5, "01", "Serviços Preliminares");
        group(6, "02", "Movimento de Terra");
        subgroup(10, 1, "MP0100", "Orientações");
        subgroup(20, 2, "TP0100", "Tabela de Serviços");
        subgroup(21, 2, "TP0200", "Composições");
        subgroup(30, 3, "ET0100", "Condições Gerais");
        subgroup(40, 4, "MO0100", "Apresentação");
        subgroup(41, 4, "MO0200", "Modelos");
        // Subgroup 51 is inserted before 50, yet the expected tree lists 010100 first. The last
        // argument is the materials flag, and 010100, the only subgroup with flag 1, is the only
        // one given a material-table node in the expected tree.
        subgroup(51, 5, "010200", "Placas", 0);
        subgroup(50, 5, "010100", "Canteiro", 1);
        // A null materials flag must still leave Escavação in the tree, as a node with no
        // children.
        subgroup(60, 6, "020100", "Escavação", com::Variant::null());
        document(100, 10, "MPMP0101", "Como consultar", "mpmp0101.pdf", "MP/MP0100/", "MP");
        document(101, 10, "CMMP0101", "Critérios", "cmmp0101.pdf", "MP/MP0100/", "CM");
        document(102, 10, "ETMP0101", "Especificações gerais", "etmp0101.pdf", "MP/MP0100/", "ET");
        // The two DP documents are inserted out of code order. The expected tree gathers them
        // under one "Desenho Padrão" node, keyed from the lowest code, and lists them by code.
        document(103, 10, "DPMP0102", "Placa de obra", "dpmp0102.pdf", "MP/MP0100/", "DP");
        document(104, 10, "DPMP0101", "Canteiro padrão", "dpmp0101.pdf", "MP/MP0100/", "DP");
        document(200, 20, "TPTP0101", "Tabela completa", "tptp0101.pdf", "TP/TP0100/", "TP");
        // An ET document in the TP group does not appear in the expected tree; the TP group shows
        // only its TP documents.
        document(201, 20, "ETTP0101", "Não listado", "ettp0101.pdf", "TP/TP0100/", "ET");
        document(210, 21, "TPTP0201", "Composições de custos", "tptp0201.pdf", "TP/TP0200/", "TP");
        document(500, 50, "CM010101", "Medição", "cm010101.pdf", "01/010100/", "CM");
        document(501, 50, "ET010101", "Especificação", "et010101.pdf", "01/010100/", "ET");
        document(502, 50, "TP010101", "Preços", "tp010101.pdf", "01/010100/", "TP");
        document(503, 50, "DP010101", "Tapume", "dp010101.pdf", "01/010100/", "DP");
        document(400, 40, "MO0101", "Carta", "carta.pdf", "MO/MO0100/", "MO");
        // In the MO group, expected keys come from the row ID (400 gives vol412400), so documents
        // with a null or empty code still get a distinct key.
        document(401, 40, com::Variant::null(), "Leia-me", "leiame.pdf", "MO/", "MO");
        document(402, 40, "", "Instruções", "instrucoes.pdf", "MO/", "MO");
        // As in the TP group, a DP document under MO does not appear in the expected tree.
        document(403, 40, "DPMO0101", "Não listado", "dpmo0101.pdf", "MO/MO0100/", "DP");
        document(410, 41, "MO0201", "Modelo de ofício", "oficio.doc", "MO/MO0200/", "MO");
        price("010100", "Canteiro", "", com::Variant::null());
        price("010101", "Barracão", "m²", 10.0);
        price("010200", "Placas", "", com::Variant::null());
    }
};

// Fields follow TreeNode's order. Leaves carry a tag, which is the path or action a click runs,
// and the expected trees here mark only group roots as expanded.
TreeNode node(const char* parent, const char* key, const char* text, int image, int selected, const char* tag = "",
              bool expanded = false) {
    return {parent, key, text, image, selected, tag, expanded};
}

// Document tags are the app path "/cd/", then "arvore/", then the caminho and nome columns, giving
// for example /cd/arvore/MP/MP0100/cmmp0101.pdf. Groups 01 and 02 hang under the ET root with the
// text "code - description".
TEST_F(ViewerTreeMenu, FixtureCatalogueTree) {
    const std::vector<TreeNode> expected = {
        node("", "vol1", "Manual de Procedimentos", 1, 1, "", true),
        node("vol1", "vol11", "Orientações", 2, 3),
        node("vol11", "CMMP0101", "Critérios", 7, 7, "/cd/arvore/MP/MP0100/cmmp0101.pdf"),
        node("vol11", "MPMP0101", "Como consultar", 7, 7, "/cd/arvore/MP/MP0100/mpmp0101.pdf"),
        node("vol11", "ETETMP0101", "Especificações gerais", 4, 4, "/cd/arvore/MP/MP0100/etmp0101.pdf"),
        node("vol11", "DPDPMP0101", "Desenho Padrão", 2, 3),
        node("DPDPMP0101", "DP2DPMP0101", "Canteiro padrão", 6, 6, "/cd/arvore/MP/MP0100/dpmp0101.pdf"),
        node("DPDPMP0101", "DP2DPMP0102", "Placa de obra", 6, 6, "/cd/arvore/MP/MP0100/dpmp0102.pdf"),
        node("", "vol2", "Tabelas de Preços", 1, 1, "", true),
        node("vol2", "vol21TP0100", "Tabela de Serviços", 2, 3),
        node("vol21TP0100", "TPTP0101", "Tabela completa", 8, 8, "/cd/arvore/TP/TP0100/tptp0101.pdf"),
        node("vol2", "vol21TP0200", "Composições", 2, 3),
        node("vol21TP0200", "TPTP0201", "Composições de custos", 8, 8, "/cd/arvore/TP/TP0200/tptp0201.pdf"),
        node("", "vol3", "Especificações Técnicas", 1, 1, "", true),
        node("vol3", "vol3101", "01 - Serviços Preliminares", 2, 3),
        node("vol3101", "vol3111010100", "010100 - Canteiro", 2, 3),
        node("vol3111010100", "vol311010100TP010101", "Preços", 5, 5, "/cd/arvore/01/010100/tp010101.pdf"),
        node("vol3111010100", "vol311010100ET010101", "Especificação", 4, 4, "/cd/arvore/01/010100/et010101.pdf"),
        node("vol3111010100", "vol311010100CM010101", "Medição", 5, 5, "/cd/arvore/01/010100/cm010101.pdf"),
        node("vol3111010100", "vol31tp1010100010101", "Tabela de Preço do Serviço", 8, 8, "*010100"),
        node("vol3111010100", "vol31tm1010100TM", "Tabela de Material", 8, 8,
             "#SELECT * FROM tabela_materiais WHERE codigo LIKE '0101*' AND codigo<>'010100'"),
        node("vol3111010100", "vol3211010100", "Desenho Padrão", 2, 3),
        node("vol3211010100", "vol3211010100DP010101", "Tapume", 6, 6, "/cd/arvore/01/010100/dp010101.pdf"),
        node("vol3101", "vol3112010200", "010200 - Placas", 2, 3),
        node("vol3", "vol3102", "02 - Movimento de Terra", 2, 3),
        node("vol3102", "vol3111020100", "020100 - Escavação", 2, 3),
        node("", "vol41", "Manual de Orientação", 1, 1, "", true),
        node("vol41", "vol4111", "Apresentação", 2, 3),
        node("vol4111", "vol412400", "Carta", 7, 7, "/cd/arvore/MO/MO0100/carta.pdf"),
        node("vol4111", "vol412401", "Leia-me", 9, 9, "/cd/arvore/MO/leiame.pdf"),
        node("vol4111", "vol412402", "Instruções", 9, 9, "/cd/arvore/MO/instrucoes.pdf"),
        node("vol41", "vol4112", "Modelos", 2, 3),
        node("vol4112", "vol412410", "Modelo de ofício", 7, 7, "/cd/arvore/MO/MO0200/oficio.doc"),
    };
    std::vector<TreeNode> tree = core().initTreeMenu();
    // Stops the test before the loop below could index past the end of a short tree.
    ASSERT_EQ(tree.size(), expected.size());
    // Comparing node by node makes a failure name the first differing key, and the fixture's
    // PrintTo prints both whole nodes.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(tree[i], expected[i]) << "node " << i << " is " << tree[i].key << ", expected " << expected[i].key;
}

TEST_F(ViewerTreeMenu, FurtherGroupsAndSubgroupsAreShownAfterTheLaidOutOnes) {
    group(7, "MP2", "Procedimentos Complementares");
    subgroup(70, 7, "MP2100", "Vistorias");
    subgroup(11, 1, "MP0200", "Legislação");
    document(110, 11, "MPMP0201", "Lei de licitações", "mpmp0201.pdf", "MP/MP0200/", "MP");
    // A second document with the code MPMP0101 must get the key MPMP0101:2 instead of clashing
    // with the first.
    document(111, 10, "MPMP0101", "Mesmo código", "outro.pdf", "MP/MP0100/", "MP");
    group(8, "TP2", "Tabelas Antigas");
    subgroup(80, 8, "TP2100", "Edição anterior");
    group(9, "MO2", "Orientações Extras");
    subgroup(90, 9, "MO2100", "Anexos");

    std::vector<TreeNode> tree = core().initTreeMenu();
    // Returns the first node with the key, or null, which the ASSERT below turns into a failure
    // before dereferencing.
    auto find = [&](const std::string& key) -> const TreeNode* {
        for (const TreeNode& n : tree)
            if (n.key == key)
                return &n;
        return nullptr;
    };
    struct Expect {
        const char* key;
        const char* parent;
        const char* text;
    } cases[] = {
        {"vol11MP0200", "vol1", "Legislação"}, // a second subgroup of the first group
        {"MPMP0201", "vol11MP0200", "Lei de licitações"},
        {"MPMP0101:2", "vol11", "Mesmo código"},             // a key in use made unique
        {"vol1MP2", "vol1", "Procedimentos Complementares"}, // a second group
        {"vol11MP2100", "vol1MP2", "Vistorias"},
        {"vol2TP2", "vol2", "Tabelas Antigas"},
        {"vol21TP2100", "vol2TP2", "Edição anterior"},
        {"vol41MO2", "vol41", "Orientações Extras"},
        {"vol4111:2", "vol41MO2", "Anexos"}, // counters restart per group
    };
    for (const Expect& e : cases) {
        const TreeNode* found = find(e.key);
        ASSERT_NE(found, nullptr) << e.key;
        EXPECT_EQ(found->parentKey, e.parent) << e.key;
        EXPECT_EQ(found->text, e.text) << e.key;
    }
    // The laid-out entries keep their keys and their places.
    EXPECT_EQ(tree[0].key, "vol1");
    EXPECT_EQ(tree[1].key, "vol11");
    // Every key must be distinct, because children find their parent by key.
    std::set<std::string> keys;
    for (const TreeNode& n : tree)
        EXPECT_TRUE(keys.insert(n.key).second) << "key used twice: " << n.key;
}

TEST_F(ViewerTreeMenu, GeneralGroupsGetARootOfTheirOwnWithoutAnEtGroup) {
    // With the ET group deleted, groups 01 and 02 still need a parent. The tree must give them a
    // vol3 root of their own, titled with kGeneralRootText.
    exec("DELETE FROM diretorios WHERE codigo = 'ET'", {});
    std::vector<TreeNode> tree = core().initTreeMenu();
    auto root = std::find_if(tree.begin(), tree.end(), [](const TreeNode& n) { return n.key == "vol3"; });
    ASSERT_NE(root, tree.end());
    EXPECT_EQ(*root, node("", "vol3", TreeMenu::kGeneralRootText, 1, 1, "", true));
    // The node right after the root must be its child, which shows the general groups are placed
    // under it.
    EXPECT_EQ((root + 1)->parentKey, "vol3");
}

TEST_F(ViewerTreeMenu, EmptyCatalogueGivesAnEmptyTree) {
    // The price rows are left in place, yet with no groups, subgroups or documents the tree must
    // be empty.
    for (const char* table : {"diretorios", "subdiretorios", "arquivos"})
        exec(std::string("DELETE FROM ") + table, {});
    EXPECT_TRUE(core().initTreeMenu().empty());
}

TEST_F(ViewerTreeMenu, ClickRunsTheNodesAction) {
    RecordingNavigator navigator;
    // A node with an empty tag, such as a folder, must navigate nowhere.
    core().nodeClick("", navigator);
    EXPECT_TRUE(navigator.addresses.empty());

    // A path tag is passed to the navigator as it is. A tag starting with "*" writes tp.html, and
    // one starting with "#" writes tm.html, both in the system folder, and the navigator is sent
    // to each page after it is written.
    core().nodeClick("/cd/arvore/01/010100/tp010101.pdf", navigator);
    core().nodeClick("*010100", navigator);
    core().nodeClick("#SELECT * FROM tabela_materiais WHERE codigo LIKE '0101*' AND codigo<>'010100'", navigator);
    EXPECT_EQ(navigator.addresses,
              (std::vector<std::string>{"/cd/arvore/01/010100/tp010101.pdf", page("tp.html"), page("tm.html")}));
    EXPECT_NE(readBytes(page("tp.html")).find("<b>010100</b>"), std::string::npos);
    // The material page is written and opened even though the fixture never fills
    // tabela_materiais.
    EXPECT_NE(readBytes(page("tm.html")).find("        <b>M000000000</b>"), std::string::npos);
}

} // namespace
} // namespace qelm::viewer::test
