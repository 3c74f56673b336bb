#include "golden.h"
#include "viewerfixture.h"

namespace qelm::viewer::test {
namespace {

class ViewerMaterialsSearch : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        material("M010000000", "Aglomerantes e Cimentos");
        material("M010100000", "Cimentos");
        material("M010101000", "Cimento Portland");
        material("M010101001", "Cimento saco 50 kg", "saco", 44.16);
        material("M010101002", "Cimento a granel", com::Variant::null(), com::Variant::null());
        material("M010102000", "Cimento branco");
        material("M020000000", "Metais");
        material("M020100000", "Tubos");
        material("M020101000", "Tubos galvanizados");
        material("M020101001", "Tubo de aço galvanizado", "m", 12.0);
    }

    void expectPage(const std::string& bytes, std::string_view golden) { expectGoldenPage(bytes, golden, sysDir()); }

    std::string search(const std::string& code, std::string words, const std::string& choice) {
        std::string path = core().SearchMT(code, words, choice);
        EXPECT_EQ(path, page("tm.html"));
        return readBytes(path);
    }
};

// Every golden page holds the materials form and the link to the general index, then the
// result table: under column titles with unit and price for a search in the price rows
// ("preco"), or a link per group (level 1 bold, level 2 bold italic, level 3 plain) for a
// search in the groups ("grupo"), or the "Não há itens cadastrados." row.
TEST_F(ViewerMaterialsSearch, WordsInGroupsListGroupLinksByLevel) {
    // Aglomerantes e Cimentos, Cimentos, Cimento Portland, Cimento branco; no item.
    expectPage(search("", "cimento", "grupo"), "mt_words_grupo.html");
}

TEST_F(ViewerMaterialsSearch, WordsInPricesListItemsWithUnitAndPrice) {
    // Cimento saco 50 kg (saco, 44.16) and Cimento a granel (no unit, no price).
    expectPage(search("", "cimento", "preco"), "mt_words_preco.html");
}

TEST_F(ViewerMaterialsSearch, EncodedWordsAreDecodedAndMatchedAsOnePhrase) {
    std::string words = "tubo+de+a%E7o";
    core().SearchMT("", words, "preco");
    EXPECT_EQ(words, "tubo de aço");
    // Tubo de aço galvanizado (m, 12) alone.
    expectPage(readBytes(page("tm.html")), "mt_encoded_words.html");

    std::string typed = "de a";
    core().SearchMT("", typed, "preco");
    EXPECT_EQ(typed, "de*a");
}

TEST_F(ViewerMaterialsSearch, CodeSearches) {
    struct Case {
        const char* code;
        const char* words;
        const char* choice;
        const char* golden;
    } cases[] = {
        {"M0101", "", "preco", "mt_M0101_preco.html"},             // the two Cimento Portland items
        {"M0101", "", "grupo", "mt_M0101_grupo.html"},             // items only, and groups show no item
        {"M09", "", "grupo", "mt_M09_grupo.html"},                 // nothing: the no-items row
        {"M01", "granel", "preco", "mt_M01_granel_preco.html"},    // code and words together: one item
        {"", "inexistente", "preco", "mt_inexistente_preco.html"}, // price titles and the no-items row
        {"", "cimento", "outro", "mt_cimento_outro.html"},         // group titles over the price rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        expectPage(search(c.code, c.words, c.choice), c.golden);
    }
}

} // namespace
} // namespace qelm::viewer::test
