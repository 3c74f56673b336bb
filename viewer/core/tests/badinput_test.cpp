/*
 * Checks that text typed by the user, and values stored in the catalogue, are never read as SQL or
 * as page markup. The fixture seeds one group, one subgroup, three prices and four materials.
 * expectCatalogueIntact compares the tables with those counts after hostile input. Further tests
 * cover wildcards, ten-thousand-character input, percent escapes, pattern characters, quotes and
 * blanks in the system folder path, a missing folder and an engine error. Pages are read back as
 * bytes; latin1 turns an expected text into the same encoding.
 */
#include "viewerfixture.h"

#include <viewer/viewererror.h>

#include <dao/daoerror.h>

#include <algorithm>
#include <functional>

namespace qelm::viewer::test {
namespace {

// The line under each price row.
const std::string kItemCell = "   <td colspan='4' bgcolor='#CCCCCC' height='1'></td>";

// Codes and words typed by the user reach the statements only as values.
class ViewerBadInput : public ViewerFixture {
protected:
    // These rows fix the counts that expectCatalogueIntact expects: 1 group, 1 subgroup, 3 prices
    // and 4 materials.
    void SetUp() override {
        ViewerFixture::SetUp();
        group(1, "01", "Serviços Preliminares");
        subgroup(10, 1, "010100", "Canteiro de Obras", 1);
        price("010100", "Canteiro", "", com::Variant::null());
        price("010101", "Barracão", "m²", 10.0);
        price("010102", "Tapume", "m²", 20.0);
        material("M010000000", "Aglomerantes");
        material("M010100000", "Cimentos");
        material("M010101000", "Cimento Portland");
        material("M010101001", "Cimento saco 50 kg", "saco", 44.16);
    }

    long count(const char* table) {
        // The table name is joined into the statement text, so only fixed table names are passed
        // here.
        dao::Recordset rows = core().catalog().query(std::string("SELECT * FROM ") + table);
        long n = 0;
        for (; !rows.Eof(); rows.MoveNext())
            ++n;
        return n;
    }

    void expectCatalogueIntact() {
        EXPECT_EQ(count("diretorios"), 1);
        EXPECT_EQ(count("subdiretorios"), 1);
        EXPECT_EQ(count("tabela_precos"), 3);
        EXPECT_EQ(count("tabela_materiais"), 4);
    }

    static std::size_t occurrences(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        // The search restarts one past each hit, so overlapping matches count: "aa" occurs twice
        // in "aaa".
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

TEST_F(ViewerBadInput, QuotesAndSqlTextAreOnlyCharactersToMatch) {
    // Each input tries to close the quoted value and add SQL of its own.
    const char* hostile[] = {
        "' OR '1'='1",
        "' OR codigo LIKE '*",
        "'; DELETE FROM tabela_precos; --",
        "\" OR 1=1 --",
        "') UNION SELECT * FROM diretorios --",
    };
    for (const char* input : hostile) {
        std::string tp = readBytes(core().CreateQueryAndShowTP(input));
        // kItemCell closes every listed price row, so zero of them means no row matched.
        EXPECT_EQ(occurrences(tp, kItemCell), 0u) << input; // no price row matches
        EXPECT_NE(tp.find("??????????"), std::string::npos) << input;

        std::string code = input;
        std::string words;
        // SearchSM takes the code and the words by reference. The code search is tried first, then
        // the words search with the code cleared.
        std::string sm = readBytes(core().SearchSM(code, words, ""));
        EXPECT_EQ(sm.find("Canteiro"), std::string::npos) << input;
        code.clear();
        words = input;
        sm = readBytes(core().SearchSM(code, words, ""));
        EXPECT_EQ(sm.find("Canteiro de Obras"), std::string::npos) << input;

        words = input;
        std::string mt = readBytes(core().SearchMT(input, words, "preco"));
        EXPECT_NE(mt.find(latin1("Não há itens cadastrados.")), std::string::npos) << input;

        std::string tm = readBytes(core().CreateQueryAndShowTM(input, "3"));
        EXPECT_NE(tm.find(latin1("Não há itens cadastrados.")), std::string::npos) << input;
    }
    // The tables still hold the seeded rows, so the typed DELETE never ran as a statement.
    expectCatalogueIntact();
}

TEST_F(ViewerBadInput, TypedWildcardsWidenTheMatch) {
    std::string words = "*";
    std::string mt = readBytes(core().SearchMT("", words, "preco"));
    EXPECT_NE(mt.find("M010101001"), std::string::npos);

    // "0*" as a price code: the prefix pattern "0**" lists every row of codes starting with 0.
    std::string tp = readBytes(core().CreateQueryAndShowTP("0*"));
    // The three rows are 010100, 010101 and 010102.
    EXPECT_EQ(occurrences(tp, kItemCell), 3u);

    std::string code = "0*";
    words.clear();
    std::string sm = readBytes(core().SearchSM(code, words, ""));
    EXPECT_NE(sm.find("01 - Servi"), std::string::npos);
}

TEST_F(ViewerBadInput, TenThousandCharacterInputsGiveAPage) {
    std::string longText(10000, 'x');
    EXPECT_NE(readBytes(core().CreateQueryAndShowTP(longText)).find(longText), std::string::npos);
    EXPECT_NE(readBytes(core().CreateQueryAndShowTM(longText, "3")).find(latin1("Não há itens")), std::string::npos);
    std::string code = longText;
    std::string words;
    // The heading shows the code cut to its first six characters, followed directly by the colon.
    EXPECT_NE(readBytes(core().SearchSM(code, words, "")).find(latin1("código xxxxxx:")), std::string::npos);
    code.clear();
    const std::string typed(10000, 'a');
    words = typed;
    std::string sm = readBytes(core().SearchSM(code, words, ""));
    // The words are echoed in the heading as typed.
    EXPECT_NE(sm.find("por " + typed + " :"), std::string::npos);
    // The words string itself comes back upper-cased in place.
    EXPECT_EQ(words, std::string(10000, 'A'));
    words = longText;
    EXPECT_NE(readBytes(core().SearchMT(longText, words, "grupo")).find(latin1("Não há itens")), std::string::npos);
    expectCatalogueIntact();
}

TEST_F(ViewerBadInput, InvalidEscapesStayAsTyped) {
    for (const char* input : {"%", "%E", "%G1", "%e1", "%%", "100%", "%E9%"}) {
        std::string code;
        std::string words = input;
        std::string sm = readBytes(core().SearchSM(code, words, ""));
        // Only "%E9" is a complete escape, decoded to "é". The trailing "%" and the other inputs
        // stay as typed.
        std::string decoded = std::string(input) == "%E9%" ? "é%" : input;
        EXPECT_NE(sm.find(latin1("Resultado da busca por " + decoded + " :")), std::string::npos) << input;
    }
}

TEST_F(ViewerBadInput, PatternCharactersActAsTheEngineReadsThem) {
    std::string words = "[abc"; // an unclosed bracket is a character like any other
    EXPECT_NE(readBytes(core().SearchMT("", words, "preco")).find(latin1("Não há itens")), std::string::npos);
    // "[c]" is read as a class holding one letter, so "Cimento saco" still matches.
    words = "[c]imento saco";
    EXPECT_NE(readBytes(core().SearchMT("", words, "preco")).find("M010101001"), std::string::npos);
    // The item holds no '#', yet it is found.
    words = "cimento saco ##";
    EXPECT_NE(readBytes(core().SearchMT("", words, "preco")).find("M010101001"), std::string::npos);
}

// A catalogue value that holds quotes stays inside the attribute it is written
// in: the page's tags carry only their own attributes, and the browser reads
// the value back exactly as the catalogue holds it.
struct AttributeCase {
    // Label for SCOPED_TRACE.
    const char* where;
    // Bound as the only parameter of insert.
    std::string value;
    const char* insert; // the row holding the value, its one parameter
    // Writes the page under test and returns its path.
    std::function<std::string(ViewerCore& core)> page;
    // The href the page must hold: the value read back unchanged, built from the system folder and
    // the value.
    std::function<std::string(const std::string& sysDir, const std::string& value)> href;
    // The attribute name that must not appear on any tag of the page.
    const char* injected; // the attribute the value would have added
};

// Breaks out of a quoted value into an event attribute, in either quote.
const std::string kBreakOut = "' onmouseover='alert(1)' title=\"&amp;\"";

std::string searchByCode(ViewerCore& core) {
    // The code search for 0101 lists the subgroup with its documents, its price link and its
    // materials link.
    std::string code = "0101";
    std::string words;
    return core.SearchSM(code, words, "");
}

std::string materialsPage(ViewerCore& core, const char* code, const char* level) {
    return core.CreateQueryAndShowTM(code, level);
}

std::string documentAt(const std::string&, const std::string& value) {
    return "/cd/arvore/01/010100/" + value;
}

// Each case places kBreakOut inside a different catalogue column that the viewer writes into a
// link.
const AttributeCase kAttributeCases[] = {
    {"arquivos.nome of a technical document", "et010101.pdf" + kBreakOut,
     "INSERT INTO arquivos (ID, ID_SUB, codigo, descricao, nome, caminho, tipo) "
     "VALUES (200, 10, 'ET0101', 'Especificação', ?, '01/010100/', 'ET')",
     searchByCode, documentAt, "onmouseover"},
    {"arquivos.caminho of another document", "01/010100" + kBreakOut + "/",
     "INSERT INTO arquivos (ID, ID_SUB, codigo, descricao, nome, caminho, tipo) "
     "VALUES (201, 10, 'XX0101', 'Nota', 'xx.pdf', ?, 'XX')",
     searchByCode, [](const std::string&, const std::string& v) { return "/cd/arvore/" + v + "xx.pdf"; },
     "onmouseover"},
    {"arquivos.nome of a drawing", "dp010101.pdf" + kBreakOut,
     "INSERT INTO arquivos (ID, ID_SUB, codigo, descricao, nome, caminho, tipo) "
     "VALUES (202, 10, 'DP0101', 'Portão', ?, '01/010100/', 'DP')",
     searchByCode, documentAt, "onmouseover"},
    {"tabela_precos.codigo of the price link", "010101" + kBreakOut,
     "INSERT INTO tabela_precos (codigo, servicos, unidade, preco) VALUES (?, 'Barracão', 'm²', 10)", searchByCode,
     [](const std::string&, const std::string& v) { return "*" + v; }, "onmouseover"},
    {"subdiretorios.codigo of the materials link", "010150" + kBreakOut,
     "INSERT INTO subdiretorios (ID, ID_DIR, codigo, descricao, materiais) VALUES (11, 1, ?, 'Hostil', 1)",
     searchByCode, [](const std::string&, const std::string& v) { return "#" + v; }, "onmouseover"},
    {"tabela_materiais.codigo on the general index", "M9" + kBreakOut + "0000000",
     "INSERT INTO tabela_materiais (codigo, material) VALUES (?, 'Hostil')",
     [](ViewerCore& core) { return materialsPage(core, "M000000000", "0"); },
     [](const std::string& sys, const std::string& v) { return sys + "tm.html?" + v + "?n=1"; }, "onmouseover"},
    {"tabela_materiais.codigo on a level-1 page", "M019" + kBreakOut + "00000",
     "INSERT INTO tabela_materiais (codigo, material) VALUES (?, 'Hostil')",
     [](ViewerCore& core) { return materialsPage(core, "M010000000", "1"); },
     [](const std::string& sys, const std::string& v) { return sys + "tm.html?" + v + "?n=2"; }, "onmouseover"},
    {"tabela_materiais.codigo on a level-2 page", "M01019" + kBreakOut + "000",
     "INSERT INTO tabela_materiais (codigo, material) VALUES (?, 'Hostil')",
     [](ViewerCore& core) { return materialsPage(core, "M010100000", "2"); },
     [](const std::string& sys, const std::string& v) { return sys + "tm.html?" + v + "?n=3"; }, "onmouseover"},
    // Only group codes of up to seven significant characters are linked: a short break-out.
    {"tabela_materiais.codigo in the materials search", "M' x='0000",
     "INSERT INTO tabela_materiais (codigo, material) VALUES (?, 'Hostil')",
     [](ViewerCore& core) {
         // "hostil" matches the inserted material "Hostil" in the group search.
         std::string words = "hostil";
         return core.SearchMT("", words, "grupo");
     },
     [](const std::string&, const std::string& v) { return "?" + v + "?n=3"; }, "x"},
};

TEST_F(ViewerBadInput, CatalogueValuesStayInsideTheirAttributes) {
    for (const AttributeCase& c : kAttributeCases) {
        SCOPED_TRACE(c.where);
        // Each case starts from the same rows. The previous case's row is removed, while subgroup
        // 10 and price 010100 stay.
        exec("DELETE FROM arquivos", {});
        exec("DELETE FROM subdiretorios WHERE ID <> 10", {});
        exec("DELETE FROM tabela_precos WHERE codigo <> '010100'", {});
        exec("DELETE FROM tabela_materiais WHERE material = 'Hostil'", {});
        // The hostile value reaches the table only as a bound parameter.
        exec(c.insert, {c.value});

        const std::string page = readBytes(c.page(core()));
        for (const PageAttribute& attribute : pageAttributes(page))
            EXPECT_NE(attribute.name, c.injected) << "<" << attribute.tag << "> got " << attribute.name;
        const std::vector<std::string> hrefs = attributeValues(page, "href");
        // Finding the exact value in an href shows that the quotes were escaped and read back as
        // text.
        EXPECT_NE(std::find(hrefs.begin(), hrefs.end(), c.href(sysDir(), c.value)), hrefs.end())
            << "no link to " << c.href(sysDir(), c.value) << " in\n"
            << page;
    }
}

TEST_F(ViewerBadInput, APagePathWithBlanksAndQuotesStaysInsideItsUnquotedAttributes) {
    // The blanks, quotes, '>' and '&' would end or split an attribute that is not escaped.
    const std::string folder = sysDir() + "pasta do sistema'>&\"x/";
    std::filesystem::create_directories(folder);
    // Pages are written to this folder from now on.
    support().sysDir = folder;
    const std::string path = core().CreateQueryAndShowTM("M010000000", "1");
    ASSERT_EQ(path, folder + "tm.html");
    const std::string page = readBytes(path);
    std::vector<PageAttribute> attributes = pageAttributes(page);
    std::vector<std::string> actions;
    std::vector<std::string> indexLinks;
    for (const PageAttribute& attribute : attributes) {
        if (attribute.tag == "form" && attribute.name == "action")
            actions.push_back(attribute.value);
        if (attribute.tag == "a" && attribute.name == "href" &&
            attribute.value.find("?M000000000?n=0") != std::string::npos)
            indexLinks.push_back(attribute.value);
        // "do" and "sistema'" are the pieces the blanks would split off as attribute names.
        EXPECT_TRUE(attribute.name != "do" && attribute.name != "sistema'") << attribute.name;
    }
    // The form's unquoted action is still read as the whole path.
    EXPECT_EQ(actions, std::vector<std::string>{path});
    // Exactly two links lead back to the general index, and each holds the whole path.
    EXPECT_EQ(indexLinks, (std::vector<std::string>{path + "?M000000000?n=0", path + "?M000000000?n=0"}));
    // The other links hold the path too, quoted.
    const std::vector<std::string> hrefs = attributeValues(page, "href");
    EXPECT_NE(std::find(hrefs.begin(), hrefs.end(), path + "?M010100000?n=2"), hrefs.end()) << page;
}

TEST_F(ViewerBadInput, NoSystemFolderOrAnUnwritableOneIsAClearError) {
    // An empty system folder is rejected with ViewerError.
    support().sysDir = "";
    EXPECT_THROW(core().CreateQueryAndShowTP("010100"), ViewerError);
    support().sysDir = sysDir() + "missing/";
    EXPECT_THROW(core().CreateQueryAndShowTM("M000000000", "0"), ViewerError);
    // A missing folder is not created.
    EXPECT_FALSE(std::filesystem::exists(sysDir() + "missing"));
}

TEST_F(ViewerBadInput, AnEngineFailureLeavesTheEarlierPage) {
    std::string path = core().CreateQueryAndShowTP("010100");
    std::string before = readBytes(path);
    // Dropping the table makes the next query fail inside the engine.
    exec("DROP TABLE tabela_precos", {});
    EXPECT_THROW(core().CreateQueryAndShowTP("010100"), dao::DaoError);
    // The file is unchanged, so a failed query writes no page.
    EXPECT_EQ(readBytes(path), before);
}

} // namespace
} // namespace qelm::viewer::test
