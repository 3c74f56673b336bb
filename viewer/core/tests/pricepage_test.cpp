#include "viewerfixture.h"

namespace qelm::viewer::test {
namespace {

class ViewerPricePage : public ViewerFixture {
protected:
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

    static std::string pageTop() {
        return tableShell("<title>Tabela de Preços do Serviço</title>") +
               crlf({
                   "  <tr>",
                   "    <td bgcolor='#000066' colspan='3' class='escuro'><b>TABELA DE PREÇOS DO SERVIÇO</b></td>",
                   "    <td bgcolor='#000066' class='escuro' align='right'><a class='escuro' "
                   "href='javascript:parent.print();'>:: <b>IMPRIMIR</b> ::</a></td>",
                   "  </tr>",
                   "  <tr>",
                   "    <td colspan='4' class='escuro'>&nbsp;</td>",
                   "  </tr>",
               });
    }

    static std::string heading(const std::string& code, const std::string& title) {
        return "<tr><td bgcolor='#000099' class='escuro' align='center'><b>" + code +
               "</b></td><td bgcolor='#000099' colspan='3' class='escuro'><b>" + title + "</b></td></tr>";
    }

    static std::string columnTitles() {
        return "  <tr>" + crlf({
                              "     <td align='center' class='claro' bgcolor='#CCCCCC'><b>Código</b></td>",
                              "     <td class='claro' bgcolor='#CCCCCC'><b>Descrição</b></td>",
                              "     <td align='center' class='claro' bgcolor='#CCCCCC'><b>Unidade</b></td>",
                              "     <td nowrap align='center' class='claro' bgcolor='#CCCCCC'><b>Preço (R$)</b></td>",
                              "  </tr>",
                          });
    }

    static std::string item(const std::string& code, const std::string& text, const std::string& unit,
                            const std::string& price) {
        return crlf({
            "<tr>",
            "   <td align='center' class='claro' bgcolor='#FFFFFF'>" + code + "</td>",
            "   <td class='claro' bgcolor='#FFFFFF'>" + text + "</td>",
            "   <td align='center' class='claro' bgcolor='#FFFFFF'>" + unit + "</td>",
            "   <td align='center' class='claro' bgcolor='#FFFFFF'>" + price + "</td>",
            "</tr>",
            "<tr>",
            "   <td colspan='4' bgcolor='#CCCCCC' height='1'></td>",
            "</tr>",
        });
    }

    static std::string items() {
        return item("010101", "Barracão de obra", "m²", "173.4") + item("010102", "Tapume", "m", "&nbsp;") +
               item("010103", "&nbsp;", "&nbsp;", "&nbsp;") + item("010104", "Limpeza", "un", "0");
    }

    static std::string expectedPage(const std::string& headingRow) {
        return latin1(pageTop() + headingRow + "\r\n" + columnTitles() + items() +
                      crlf({"</table>", "</body>", "</html>"}) + "\r\n");
    }
};

TEST_F(ViewerPricePage, PrefixRowHeadsTheListOfTheOtherRows) {
    std::string path = core().CreateQueryAndShowTP("010100");
    EXPECT_EQ(path, page("tp.html"));
    EXPECT_EQ(readBytes(path), expectedPage(heading("010100", "Instalação do Canteiro")));
}

TEST_F(ViewerPricePage, FirstListedRowAsCodeGivesTheSameList) {
    std::string path = core().CreateQueryAndShowTP("010101");
    EXPECT_EQ(readBytes(path), expectedPage(heading("010101", "Barracão de obra")));
}

TEST_F(ViewerPricePage, HeadingTextByTheAskedRow) {
    struct Case {
        const char* code;
        const char* title;
    } cases[] = {
        {"010103", "&nbsp;"},     // empty description
        {"010199", "??????????"}, // no row of its own
    };
    for (const Case& c : cases)
        EXPECT_EQ(core().cabecalho(c.code), heading(c.code, c.title)) << c.code;

    price("010105", com::Variant::null(), "", 1.0);
    EXPECT_EQ(core().cabecalho("010105"), heading("010105", ""));
}

TEST_F(ViewerPricePage, ImprimeListsOnlyTheCodesPrefix) {
    EXPECT_EQ(core().imprime("0102"), item("010201", "Placa de obra", "m²", "12.5"));
    EXPECT_EQ(core().imprime("0103"), "");
}

TEST_F(ViewerPricePage, SecondRunReplacesThePage) {
    core().CreateQueryAndShowTP("010100");
    std::string path = core().CreateQueryAndShowTP("010200");
    std::string expected =
        latin1(pageTop() + heading("010200", "Placas") + "\r\n" + columnTitles() +
               item("010201", "Placa de obra", "m²", "12.5") + crlf({"</table>", "</body>", "</html>"}) + "\r\n");
    EXPECT_EQ(readBytes(path), expected);
}

} // namespace
} // namespace qelm::viewer::test
