// The tree and the service search read in sets give exactly what the
// statement-by-statement reference gives: the same nodes in the same order,
// the same page bytes and the same words handed back, on the sample catalogue
// and on a catalogue of awkward rows.
#include <viewer/catalog.h>
#include <viewer/groupsearch.h>
#include <viewer/servicesearch.h>
#include <viewer/supportfunctions.h>
#include <viewer/viewercore.h>

#include "searchbystatement.h"
#include "treemenubystatement.h"

#include <qelmcat/catalogue.h>
#include <qelmcat/samplebuilder.h>
#include <qelmcat/schema.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qelm::viewer {
namespace {

namespace fs = std::filesystem;

class FolderSupport final : public SupportFunctions {
public:
    explicit FolderSupport(std::string folder) : m_folder(std::move(folder)) {}
    std::string GetWindowsSysDir() override { return m_folder; }
    std::string StripPathFile(const std::string& path) override { return path.substr(path.rfind('/') + 1); }

private:
    std::string m_folder;
};

std::string nodeText(const TreeNode& node) {
    return node.parentKey + " | " + node.key + " | " + node.text + " | " + std::to_string(node.image) + "," +
           std::to_string(node.selectedImage) + " | " + node.tag + (node.expanded ? " | +" : "");
}

// The first place two pages differ, with some text around it.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    std::size_t from = at < 80 ? 0 : at - 80;
    return "at byte " + std::to_string(at) + "\n  reference: ..." + expected.substr(from, 200) + "\n  in sets:   ..." +
           actual.substr(from, 200);
}

struct SearchCase {
    std::string code;
    std::string words;
};

// A fresh folder with a catalogue file and a page folder; removed at the end.
class QueryFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "queryform-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        setenv("QELM_ROOT", m_dir.c_str(), 1);
        fs::create_directories(m_dir / "pages");
        m_support = std::make_unique<FolderSupport>((m_dir / "pages").string() + "/");
    }
    void TearDown() override {
        m_core.reset();
        fs::remove_all(m_dir);
    }

    void open(const fs::path& catalogue) {
        m_core = std::make_unique<ViewerCore>(Catalog(catalogue.string()), *m_support, "/cd/");
    }

    void expectSameTree() {
        const std::vector<TreeNode> expected = TreeMenuByStatement(m_core->context()).initTreeMenu();
        const std::vector<TreeNode> actual = m_core->initTreeMenu();
        ASSERT_FALSE(expected.empty());
        for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i)
            ASSERT_EQ(nodeText(actual[i]), nodeText(expected[i])) << "node " << i;
        EXPECT_EQ(actual.size(), expected.size());
    }

    void expectSameSearches(const std::vector<SearchCase>& cases) {
        for (const SearchCase& c : cases) {
            SCOPED_TRACE("code '" + c.code + "', words '" + c.words + "'");
            // The lists of the page; the page around them is the same code either way.
            std::string code = c.code, words = c.words;
            ServiceSearch services(m_core->context());
            GroupSearch groups(m_core->context());
            if (!code.empty()) {
                const std::string actual = services.SearchCode(code);
                const std::string expected = reference::searchCodeByStatement(m_core->context(), code);
                EXPECT_TRUE(actual == expected) << firstDifference(expected, actual);
            }
            if (!words.empty()) {
                const std::string actual = groups.SearchDesc(words);
                const std::string expected = reference::searchDescByStatement(m_core->context(), c.words);
                EXPECT_TRUE(actual == expected) << firstDifference(expected, actual);
            }
        }
    }

    fs::path m_dir;
    std::unique_ptr<FolderSupport> m_support;
    std::unique_ptr<ViewerCore> m_core;
};

// Codes and words that reach every branch of the searches on the sample.
const std::vector<SearchCase> kSampleSearches = {
    {"01", ""},   {"0101", ""},     {"0104", ""},        {"0112", ""},
    {"0100", ""}, {"1", ""},        {"MP", ""},          {"ET", ""},
    {"MO01", ""}, {"0", ""},        {"0*", ""},          {"99", ""},
    {"", "con"},  {"", "concreto"}, {"", "s%E9rie"},     {"", "funda%E7%F5es"},
    {"", "ar"},   {"", "xyzzy"},    {"", "de+concreto"},
};

class SampleQueryForm : public QueryFormTest, public ::testing::WithParamInterface<int> {};

TEST_P(SampleQueryForm, TreeAndSearchesMatchTheReference) {
    qelmcat::buildSample(m_dir / "cd", GetParam());
    open(m_dir / "cd" / kCatalogFile);
    expectSameTree();
    expectSameSearches(kSampleSearches);
}

INSTANTIATE_TEST_SUITE_P(Scales, SampleQueryForm, ::testing::Values(1, 10));

// Rows the coding rules do not promise: repeated keys and codes, subgroups
// without a group or without anything, Null columns, codes too short or with
// pattern characters for a price prefix, letters in either case.
class AwkwardCatalogue : public QueryFormTest {
protected:
    void SetUp() override {
        QueryFormTest::SetUp();
        const fs::path file = m_dir / kCatalogFile;
        qelmcat::createCatalogue(file);
        open(file);
        // The rows are test data: no need to wait for the disk after each one.
        m_core->catalog().query("PRAGMA synchronous=OFF").Close();
        const com::Variant null = com::Variant::null();
        // Groups: every section twice (one in lower case), a repeated general code, Null columns.
        for (const auto& [id, codigo, descricao] :
             std::vector<std::tuple<int, com::Variant, com::Variant>>{{1, "MP", "Manual de Procedimentos"},
                                                                      {2, "TP", "Tabelas"},
                                                                      {3, "ET", "Especificações"},
                                                                      {4, "MO", "Orientação"},
                                                                      {5, "01", "Serviços"},
                                                                      {6, "01", "Serviços outra vez"},
                                                                      {7, "mp", "Procedimentos menores"},
                                                                      {8, "0a", "Letras"},
                                                                      {9, "X", "Uma letra"},
                                                                      {10, null, "Sem código"},
                                                                      {11, "02", null},
                                                                      {12, "et", "Outra ET"},
                                                                      {13, "Ç1", "Acentuado"},
                                                                      {14, "03", "Vazio"}})
            exec("INSERT INTO diretorios (ID, codigo, descricao) VALUES (?, ?, ?)", {id, codigo, descricao});
        // Subgroups: repeated codes, a missing group, short and odd codes, Null columns, flags of every kind.
        for (const auto& [id, idDir, codigo, descricao, materiais] :
             std::vector<std::tuple<int, com::Variant, com::Variant, com::Variant, com::Variant>>{
                 {20, 1, "MP0100", "Orientações", 0},
                 {21, 1, "MP0200", "Mais orientações", 1},
                 {22, 7, "mp0100", "Pequenas", null},
                 {30, 2, "TP0100", "Serviços", 0},
                 {31, 2, "TP0100", "Serviços de novo", 0},
                 {40, 4, "MO0100", "Cartas", 0},
                 {41, 4, "MO0200", "Modelos", 0},
                 {50, 5, "010100", "Canteiro", 1},
                 {51, 5, "010100", "Canteiro repetido", 2},
                 {52, 5, "010200", "Placas", null},
                 {53, 5, "01", "Curto", 1},
                 {54, 5, "01*1", "Com estrela", 0},
                 {55, 6, "010300", "Do grupo repetido", 0},
                 {56, 99, "019900", "Sem grupo", 1},
                 {57, null, "019800", "Grupo nulo", 0},
                 {58, 8, "0a0100", "Letras minúsculas", 0},
                 {59, 8, "0A0200", "Letras maiúsculas", 1},
                 {60, 9, "X", "Uma letra só", 0},
                 {61, 11, null, null, null},
                 {62, 13, "Ç10100", "Acentuado", 1},
                 {63, 5, "01?100", "Com interrogação", 0},
                 {64, 5, "01#100", "Com cerquilha", 0},
                 {65, 5, "01[1]0", "Com colchetes", 0},
                 {66, 12, "et0100", "Da outra ET", 0},
                 {67, 10, "000100", "Do grupo sem código", 0}})
            exec("INSERT INTO subdiretorios (ID, ID_DIR, codigo, descricao, materiais) VALUES (?, ?, ?, ?, ?)",
                 {id, idDir, codigo, descricao, materiais});
        // Documents: types in either case, Null type, code and name, repeated codes, a missing subgroup.
        int id = 100;
        for (const auto& [idSub, codigo, tipo, nome] :
             std::vector<std::tuple<com::Variant, com::Variant, com::Variant, com::Variant>>{
                 {20, "ETMP0101", "ET", "a.pdf"},  {20, "DPMP0102", "DP", "b.pdf"},  {20, "DPMP0101", "dp", "c.pdf"},
                 {20, "MPMP0101", "MP", "d.pdf"},  {20, "XXMP0101", null, "e.pdf"},  {20, "ETMP0101", "et", "f.pdf"},
                 {21, "CMMP0201", "CM", "g.pdf"},  {22, "ETmp0101", "ET", "h.pdf"},  {30, "TPTP0101", "TP", "i.pdf"},
                 {30, "ETTP0101", "ET", "j.pdf"},  {31, "TPTP0102", "tp", "k.pdf"},  {40, "MO0101", "MO", "l.pdf"},
                 {40, null, "MO", "m.pdf"},        {40, "", "MO", "n.pdf"},          {40, "DPMO0101", "DP", "o.pdf"},
                 {50, "TP010101", "TP", "p.pdf"},  {50, "ET010101", "ET", "q.pdf"},  {50, "CM010101", "CM", "r.pdf"},
                 {50, "DP010102", "DP", "s.pdf"},  {50, "DP010101", "DP", "t.pdf"},  {50, "MD010101", "MD", "u.pdf"},
                 {50, "CM010101", "cm", "v.pdf"},  {50, null, "ET", "w.pdf"},        {50, "ZZ010101", "Zz", null},
                 {51, "ET010101", "ET", "x.pdf"},  {53, "ET01", "ET", "y.pdf"},      {56, "ET019901", "ET", "z.pdf"},
                 {58, "DP0a0101", "DP", "aa.pdf"}, {62, "ETÇ10101", "ÉT", "bb.pdf"}, {77, "ET770101", "ET", "cc.pdf"},
                 {null, "ETNULL", "ET", "dd.pdf"}, {61, "MP000001", "MP", "ee.pdf"}, {59, "TP0A0201", "TP", "ff.pdf"}})
            exec("INSERT INTO arquivos (ID, ID_SUB, codigo, descricao, nome, caminho, tipo) VALUES (?, ?, ?, ?, ?, ?, "
                 "?)",
                 {id++, idSub, codigo, "Documento " + std::to_string(id), nome, "pasta/", tipo});
        // Prices: out of order, repeated, in either case, heading rows alone, Null code.
        for (const auto& [codigo, preco] : std::vector<std::pair<com::Variant, com::Variant>>{
                 {"010102", 2.0},  {"010100", null},  {"010101", 1.0},  {"010101", 1.5},  {"010200", null},
                 {"ab0101", 3.0},  {"0A0101", 4.0},   {"0a0101", 5.0},  {"0A0200", null}, {"0a02", 6.0},
                 {"01", 7.0},      {"0100", 8.0},     {"01*101", 9.0},  {"01X101", 9.5},  {"Ç10101", 10.0},
                 {"ç10102", 11.0}, {null, 12.0},      {"MP0101", 13.0}, {"mp0102", 14.0}, {"019901", 15.0},
                 {"0103", 16.0},   {"010300x", 17.0}, {"01?1", 18.0},   {"01#1zz", 19.0}, {"et0101", 20.0}})
            exec("INSERT INTO tabela_precos (codigo, servicos, unidade, preco) VALUES (?, 'Serviço', 'm', ?)",
                 {codigo, preco});
    }

    void exec(std::string_view sql, const std::vector<com::Variant>& params) {
        m_core->catalog().dbCatalog().Execute(sql, params);
    }
};

TEST_F(AwkwardCatalogue, TreeMatchesTheReference) {
    expectSameTree();
}

const std::vector<SearchCase> kAwkwardSearches = {
    {"01", ""},   {"0101", ""},   {"0102", ""}, {"0199", ""},       {"0198", ""},      {"0a", ""},
    {"0A02", ""}, {"X", ""},      {"MP", ""},   {"mp01", ""},       {"01*", ""},       {"0*", ""},
    {"Ç1", ""},   {"00", ""},     {"0001", ""}, {"02", ""},         {"", "serv"},      {"", "canteiro"},
    {"", "com"},  {"", "letras"}, {"", "%C7"},  {"", "orienta%E7"}, {"", "sem+grupo"}, {"", "*"},
};

TEST_F(AwkwardCatalogue, SearchesMatchTheReference) {
    expectSameSearches(kAwkwardSearches);
}

// The search indexes change the engine's plans, not the results.
TEST_F(AwkwardCatalogue, TreeAndSearchesMatchTheReferenceWithTheSearchIndexes) {
    std::string_view statements = qelmcat::searchIndexesSql();
    for (std::size_t end = statements.find(';'); end != std::string_view::npos; end = statements.find(';')) {
        exec(statements.substr(0, end), {});
        statements.remove_prefix(end + 1);
    }
    expectSameTree();
    expectSameSearches(kAwkwardSearches);
}

// Without the first subgroup row the statements read no subgroup at all:
// both forms give the roots and folders of the groups alone.
TEST_F(AwkwardCatalogue, GroupsWithoutSubgroupsMatchTheReference) {
    exec("DELETE FROM subdiretorios", {});
    expectSameTree();
    expectSameSearches({{"01", ""}, {"0101", ""}, {"", "serv"}});
}

} // namespace
} // namespace qelm::viewer
