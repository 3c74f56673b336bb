#include "viewerfixture.h"

#include <viewer/viewererror.h>

#include <dao/daoerror.h>

namespace qelm::viewer::test {
namespace {

// The line under each price row.
const std::string kItemCell = "   <td colspan='4' bgcolor='#CCCCCC' height='1'></td>";

// Codes and words typed by the user reach the statements only as values.
class ViewerBadInput : public ViewerFixture {
protected:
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
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

TEST_F(ViewerBadInput, QuotesAndSqlTextAreOnlyCharactersToMatch) {
    const char* hostile[] = {
        "' OR '1'='1",
        "' OR codigo LIKE '*",
        "'; DELETE FROM tabela_precos; --",
        "\" OR 1=1 --",
        "') UNION SELECT * FROM diretorios --",
    };
    for (const char* input : hostile) {
        std::string tp = readBytes(core().CreateQueryAndShowTP(input));
        EXPECT_EQ(occurrences(tp, kItemCell), 0u) << input;  // no price row matches
        EXPECT_NE(tp.find("??????????"), std::string::npos) << input;

        std::string code = input;
        std::string words;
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
    expectCatalogueIntact();
}

TEST_F(ViewerBadInput, TypedWildcardsWidenTheMatch) {
    std::string words = "*";
    std::string mt = readBytes(core().SearchMT("", words, "preco"));
    EXPECT_NE(mt.find("M010101001"), std::string::npos);

    // "0*" as a price code: the prefix pattern "0**" lists every row of codes starting with 0.
    std::string tp = readBytes(core().CreateQueryAndShowTP("0*"));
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
    EXPECT_NE(readBytes(core().SearchSM(code, words, "")).find(latin1("código xxxxxx:")), std::string::npos);
    code.clear();
    const std::string typed(10000, 'a');
    words = typed;
    std::string sm = readBytes(core().SearchSM(code, words, ""));
    EXPECT_NE(sm.find("por " + typed + " :"), std::string::npos);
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
        std::string decoded = std::string(input) == "%E9%" ? "é%" : input;
        EXPECT_NE(sm.find(latin1("Resultado da busca por " + decoded + " :")), std::string::npos) << input;
    }
}

TEST_F(ViewerBadInput, PatternCharactersActAsTheEngineReadsThem) {
    std::string words = "[abc";  // an unclosed bracket is a character like any other
    EXPECT_NE(readBytes(core().SearchMT("", words, "preco")).find(latin1("Não há itens")), std::string::npos);
    words = "[c]imento saco";
    EXPECT_NE(readBytes(core().SearchMT("", words, "preco")).find("M010101001"), std::string::npos);
    words = "cimento saco ##";
    EXPECT_NE(readBytes(core().SearchMT("", words, "preco")).find("M010101001"), std::string::npos);
}

TEST_F(ViewerBadInput, NoSystemFolderOrAnUnwritableOneIsAClearError) {
    support().sysDir = "";
    EXPECT_THROW(core().CreateQueryAndShowTP("010100"), ViewerError);
    support().sysDir = sysDir() + "missing/";
    EXPECT_THROW(core().CreateQueryAndShowTM("M000000000", "0"), ViewerError);
    EXPECT_FALSE(std::filesystem::exists(sysDir() + "missing"));
}

TEST_F(ViewerBadInput, AnEngineFailureLeavesTheEarlierPage) {
    std::string path = core().CreateQueryAndShowTP("010100");
    std::string before = readBytes(path);
    exec("DROP TABLE tabela_precos", {});
    EXPECT_THROW(core().CreateQueryAndShowTP("010100"), dao::DaoError);
    EXPECT_EQ(readBytes(path), before);
}

} // namespace
} // namespace qelm::viewer::test
