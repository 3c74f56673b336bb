/*
 * Checks the price table page and its two building blocks over rows seeded under the prefixes 0101
 * and 0102. `CreateQueryAndShowTP` writes tp.html and returns its path, which is compared byte for
 * byte with golden pages. `cabecalho` builds the heading for an asked code, and `imprime` builds
 * the rows under a prefix. Their output is probed for fragments: heading texts, the "&nbsp;"
 * placeholder and prices in the money form.
 */
#include "golden.h"
#include "viewerfixture.h"

namespace qelm::viewer::test {
namespace {

class ViewerPricePage : public ViewerFixture {
protected:
    // 010100 and 010200 are heading rows with a Null price, 010103 has every text empty, and
    // 010104 has a zero price, which must still show "0,00".
    void SetUp() override {
        ViewerFixture::SetUp();
        price("010100", "Instalação do Canteiro", "", com::Variant::null());
        price("010101", "Barracão de obra", "m²", 173.4);
        price("010102", "Tapume", "m", com::Variant::null());
        price("010103", "", "", "");
        price("010104", "Limpeza", "un", 0.0);
        price("010200", "Placas", "", com::Variant::null());
        price("010201", "Placa de obra", "m²", 12.5);
    }

    void expectPage(const std::string& path, std::string_view golden) {
        expectGoldenPage(readBytes(path), golden, sysDir());
    }
};

// The golden pages list the rows 010101 to 010104 of the prefix 0101 under a heading of the
// asked row: an empty text or price shows "&nbsp;", a price in the money form ("173,40", "0,00").
TEST_F(ViewerPricePage, PrefixRowHeadsTheListOfTheOtherRows) {
    // The page always goes to the same tp.html in the system folder.
    std::string path = core().CreateQueryAndShowTP("010100");
    EXPECT_EQ(path, page("tp.html"));
    expectPage(path, "tp_010100.html");
}

// A listed row, not only the heading code, brings up the list of its prefix.
TEST_F(ViewerPricePage, FirstListedRowAsCodeGivesTheSameList) {
    expectPage(core().CreateQueryAndShowTP("010101"), "tp_010101.html");
}

// Both runs write the same file, so the second must replace the first page entirely.
TEST_F(ViewerPricePage, SecondRunReplacesThePage) {
    core().CreateQueryAndShowTP("010100");
    expectPage(core().CreateQueryAndShowTP("010200"), "tp_010200.html");
}

// A code with no row of its own still gets a heading: its code in bold, and a row of question
// marks for the text.
TEST_F(ViewerPricePage, HeadingTextByTheAskedRow) {
    struct Case {
        const char* code;
        const char* title;
    } cases[] = {
        {"010100", "Instalação do Canteiro"},
        {"010103", "&nbsp;"},     // empty description
        {"010199", "??????????"}, // no row of its own
    };
    for (const Case& c : cases) {
        std::string heading = core().cabecalho(c.code);
        EXPECT_NE(heading.find(std::string("<b>") + c.code + "</b>"), std::string::npos) << heading;
        EXPECT_NE(heading.find(std::string("<b>") + c.title + "</b>"), std::string::npos) << heading;
    }

    // A Null description is no text at all, not "&nbsp;".
    price("010105", com::Variant::null(), "", 1.0);
    // The heading cell is found with its attributes, so the empty bold must come right after them.
    EXPECT_NE(core().cabecalho("010105").find("colspan='3' class='escuro'><b></b>"), std::string::npos);
}

TEST_F(ViewerPricePage, ImprimeListsOnlyTheCodesPrefix) {
    // Only the rows of prefix 0102 appear, the heading row 010200 excluded; a prefix with no rows
    // gives an empty string.
    std::string rows = core().imprime("0102");
    EXPECT_NE(rows.find(">010201</td>"), std::string::npos) << rows;
    EXPECT_NE(rows.find(">Placa de obra</td>"), std::string::npos) << rows;
    EXPECT_NE(rows.find(">12,50</td>"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("0101"), std::string::npos) << rows;
    EXPECT_EQ(rows.find(">010200</td>"), std::string::npos) << "the heading row is not listed: " << rows;
    EXPECT_EQ(core().imprime("0109"), "");
}

// The price column as stored, and as the page shows it.
TEST_F(ViewerPricePage, PriceCellsShowNumbersInTheMoneyFormAndTextAsStored) {
    // Each kind of stored price: double, 32-bit integer, negative, text, empty text and Null.
    const struct {
        const char* code;
        com::Variant stored;
        const char* shown;
    } cases[] = {
        {"010301", 1234.5, "1.234,50"},
        {"010302", 2.675, "2,68"},
        {"010303", std::int32_t{1500000}, "1.500.000,00"},
        {"010304", -12.5, "-12,50"},
        {"010305", "a combinar", "a combinar"},
        {"010306", "", "&nbsp;"},
        {"010307", com::Variant::null(), "&nbsp;"},
    };
    // Seeded under 0103, a prefix no fixture row uses, so `imprime` lists these rows alone.
    for (const auto& c : cases)
        price(c.code, "Serviço", "un", c.stored);
    const std::string rows = core().imprime("0103");
    for (const auto& c : cases) {
        const std::string cell = std::string(">") + c.code + "</td>";
        const std::size_t row = rows.find(cell);
        ASSERT_NE(row, std::string::npos) << rows;
        const std::size_t end = rows.find("</tr>", row);
        // The price is the last cell of the row: the last "'>" before the row's end opens it, and
        // its text runs to the next "</td>".
        const std::size_t price = rows.rfind("'>", end) + 2;
        EXPECT_EQ(rows.substr(price, rows.find("</td>", price) - price), c.shown) << c.code;
    }
}

} // namespace
} // namespace qelm::viewer::test
