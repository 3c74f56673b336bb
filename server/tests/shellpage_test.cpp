// The tree menu as the server writes it: every node with its pictures and
// link, folders that open without a script, texts escaped, and large trees
// whose folders are filled on demand.

#include <server/shellpage.h>
#include <server/treeindex.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qelm::server {
namespace {

using viewer::TreeNode;

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

std::vector<TreeNode> smallTree() {
    return {
        {"", "vol3", "Especificações Técnicas", 1, 1, "", true},
        {"vol3", "vol3101", "01 - Serviços <Preliminares> & \"outros\"", 2, 3, "", false},
        {"vol3101", "vol3111010100", "010100 - Canteiro", 2, 3, "", false},
        {"vol3111010100", "vol311010100ET010101", "Especificação", 4, 4, "/arvore/01/010100/et010101.pdf", false},
        {"vol3111010100", "vol31tp1010100010101", "Tabela de Preço do Serviço", 8, 8, "*010100", false},
        {"vol3111010100", "vol31tm1010100TM", "Tabela de Material", 8, 8, "#SELECT 'x'", false},
        {"vol3101", "vol3112010200", "010200 - Vazio", 2, 3, "", false},
        {"", "vol41", "Manual de Orientação", 1, 1, "", true},
        {"vol41", "vol411:2", "Apresentação", 2, 3, "", false},
        {"vol411:2", "vol412:7", "Leia-me", 9, 9, "/arvore/MO/leiame.pdf", false},
        {"missing-parent", "orphan", "Sem pasta", 9, 9, "", false},
    };
}

TEST(TreeIndex, KnowsParentsChildrenAndSizes) {
    TreeIndex tree(smallTree());
    ASSERT_EQ(tree.size(), 11u);
    EXPECT_EQ(tree.roots(), (std::vector<std::size_t>{0, 7, 10})) << "an unknown parent makes a root";
    EXPECT_EQ(tree.find("vol3111010100"), 2u);
    EXPECT_EQ(tree.find("nothing"), TreeIndex::npos);
    EXPECT_EQ(tree.children(2), (std::vector<std::size_t>{3, 4, 5}));
    EXPECT_EQ(tree.parent(3), 2u);
    EXPECT_EQ(tree.parent(0), TreeIndex::npos);
    EXPECT_EQ(tree.subtreeSize(0), 7u);
    EXPECT_EQ(tree.subtreeSize(1), 6u);
    EXPECT_EQ(tree.subtreeSize(3), 1u);
}

TEST(ShellPage, WritesEveryNodeOfASmallTreeWithItsLinkAndPictures) {
    TreeIndex tree(smallTree());
    ShellPage shell(tree, "Talvora – Catálogo <Técnico>");
    const std::string page = shell.render();

    EXPECT_NE(page.find("<title>Talvora – Catálogo &lt;Técnico&gt;</title>"), std::string::npos);
    EXPECT_NE(page.find("<iframe class=\"pagina\" name=\"pagina\" src=\"/index.html\""), std::string::npos);
    EXPECT_NE(page.find("href=\"/sm.html\" target=\"pagina\""), std::string::npos) << "the search command";
    // Folders are <details> (open and close with no script), entries with a tag are links into the frame.
    EXPECT_EQ(count(page, "<details"), 5);
    EXPECT_EQ(count(page, "<details open"), 2) << "the two roots the tree builds expanded";
    EXPECT_NE(page.find("<a class=\"no\" href=\"/click/vol31tp1010100010101\" target=\"pagina\">"
                        "<img class=\"figura\" src=\"/_qelm/figura-8.svg\""),
              std::string::npos);
    EXPECT_NE(page.find("href=\"/click/vol311010100ET010101\""), std::string::npos);
    EXPECT_NE(page.find("href=\"/click/vol412%3A7\""), std::string::npos) << "keys are escaped in addresses";
    // A folder shows its closed picture, and its open picture while it stands open.
    EXPECT_NE(page.find("<img class=\"figura normal\" src=\"/_qelm/figura-2.svg\""), std::string::npos);
    EXPECT_NE(page.find("<img class=\"figura selecionada\" src=\"/_qelm/figura-3.svg\""), std::string::npos);
    // Texts from the catalogue never become markup.
    EXPECT_NE(page.find("01 - Serviços &lt;Preliminares&gt; &amp; &quot;outros&quot;"), std::string::npos);
    EXPECT_EQ(page.find("<Preliminares>"), std::string::npos);
    // A subgroup with nothing in it and the orphan are plain entries without a link.
    EXPECT_NE(page.find("<span class=\"no\"><img class=\"figura normal\" src=\"/_qelm/figura-2.svg\""),
              std::string::npos);
    EXPECT_EQ(page.find("data-ramo"), std::string::npos) << "a small tree is written whole";
    EXPECT_NE(page.find("<div class=\"corpo\">"), std::string::npos) << "the phone's menu starts folded";
    EXPECT_NE(page.find("<button type=\"button\" class=\"comando botao-menu so-com-script\" data-comando=\"menu\" "
                        "aria-expanded=\"false\" aria-controls=\"menu-catalogo\""),
              std::string::npos)
        << "the phone's menu is opened by a button";
    EXPECT_NE(page.find("<a class=\"pular\" href=\"#conteudo\">"), std::string::npos) << "a skip link";
}

TEST(ShellPage, OpensTheFoldersUpToTheNodeAskedFor) {
    TreeIndex tree(smallTree());
    ShellPage shell(tree, "Catálogo");
    const std::string page = shell.render(tree.find("vol3111010100"));
    EXPECT_EQ(count(page, "<details open"), 4);
    EXPECT_EQ(count(page, "class=\"caminho\""), 3);
    EXPECT_NE(page.find("<div class=\"corpo menu-aberto\">"), std::string::npos);
}

TEST(ShellPage, LeavesTheContentsOfClosedFoldersOfALargeTreeForLater) {
    std::vector<TreeNode> nodes = {{"", "vol3", "Especificações Técnicas", 1, 1, "", true}};
    for (int g = 0; g < 30; ++g) {
        const std::string group = "g" + std::to_string(g);
        nodes.push_back({"vol3", group, "Grupo " + std::to_string(g), 2, 3, "", false});
        for (int s = 0; s < 80; ++s)
            nodes.push_back({group, group + "s" + std::to_string(s), "Item", 5, 5, "*0101", false});
    }
    nodes.push_back({"vol3", "pequeno", "Grupo pequeno", 2, 3, "", false});
    nodes.push_back({"pequeno", "pequeno1", "Item pequeno", 5, 5, "*0202", false});
    TreeIndex tree(nodes);
    ASSERT_GT(tree.size(), ShellPage::kWholeTree);
    ShellPage shell(tree, "Catálogo");

    // The root stands open with its folders; their contents are left out.
    const std::string page = shell.render();
    EXPECT_EQ(count(page, "data-ramo=\"/_qelm/ramo/"), 31);
    EXPECT_NE(page.find("<details data-ramo=\"/_qelm/ramo/g7\"><summary>"), std::string::npos);
    EXPECT_EQ(page.find("/click/g7s0\""), std::string::npos);
    EXPECT_EQ(page.find("/click/pequeno1\""), std::string::npos);
    // Without a script, a folder's entry reloads the page with the folder open.
    EXPECT_NE(page.find("<a href=\"/click/g7\" target=\"_top\">"), std::string::npos);
    EXPECT_LT(page.size(), 40000u);

    // The folder asked for is written with its entries, the others stay closed.
    const std::string opened = shell.render(tree.find("g7"));
    EXPECT_NE(opened.find("/click/g7s79\""), std::string::npos);
    EXPECT_EQ(opened.find("/click/g8s0\""), std::string::npos);
    EXPECT_EQ(count(opened, "data-ramo=\"/_qelm/ramo/"), 30);

    // A folder's entries for the script, with its own folders whole when they are small.
    const std::string branch = shell.branch(tree.find("g7"));
    EXPECT_EQ(count(branch, "<li>"), 80);
    EXPECT_NE(branch.find("href=\"/click/g7s0\" target=\"pagina\""), std::string::npos);
    EXPECT_EQ(branch.find("<html"), std::string::npos);
    const std::string root = shell.branch(tree.find("vol3"));
    EXPECT_EQ(count(root, "data-ramo=\"/_qelm/ramo/"), 31) << "the root's branch is too large to write whole";
}

TEST(HomePageTitle, ReadsTheTitleOfTheCdsHomePage) {
    EXPECT_EQ(homePageTitle("<html><head><TITLE>Talvora &ndash; Cat\xe1logo T\xe9"
                            "cnico</TITLE></head>"),
              "Talvora – Catálogo Técnico");
    EXPECT_EQ(homePageTitle("<title>\n  Espa\xe7o  \n</title>"), "Espaço");
    EXPECT_EQ(homePageTitle("<html>no title</html>"), "Catálogo");
    EXPECT_EQ(homePageTitle(""), "Catálogo");
}

} // namespace
} // namespace qelm::server
