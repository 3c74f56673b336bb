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

    std::string top() const {
        std::string file = page("tm.html");
        return tableShell("<title>Tabela de Materiais</title>") +
               crlf({
                   "<form method='get' action=" + file + ">",
                   "  <tr>",
                   "    <td bgcolor='#000066' colspan='2' class='escuro'><b>&raquo; PESQUISA POR MATERIAL</b></td>",
                   "    <td bgcolor='#000066' class='escuro' align='right'><a class='escuro' "
                   "href='javascript:parent.print();'>:: <b>IMPRIMIR</b> ::</a></td>",
                   "  </tr>",
                   "  <tr bgcolor='#CCCCCC'>",
                   "    <td width='85' align='center' class='claro'><b>Código</b></td>",
                   "    <td colspan='3' class='claro'><b>Palavra-Chave</b></td>",
                   "  </tr>",
                   "  <tr bgcolor='#FFFFFF'>",
                   "    <td width='85' align='center'>",
                   "      <input type='text' name='busca_codigo' size='10' maxlength='10'>",
                   "    </td>",
                   "    <td nowrap>",
                   "      <input type='text' name='busca_desc' size='25'>",
                   "      <select name='selecao'>",
                   "      <option value='grupo' selected>nos grupos</option>",
                   "      <option value='preco' selected>na tabela de pre&ccedil;os</option>",
                   "      </select>",
                   "    </td>",
                   "    <td align='right'>",
                   "      <input type='submit' name='Submit' value='buscar'>",
                   "    </td>",
                   "  </tr>",
                   "  <tr>",
                   "    <td colspan='3' height='1' bgcolor='#CCCCCC'></td>",
                   "  </tr>",
                   "</form>",
                   "</table>",
                   "<br>",
                   "<table border='0' cellspacing='0' cellpadding='4' width='100%'><tr>",
                   "   <td width='85' align='center' class='escuro' bgcolor='#000066'>",
                   "      <a class='escuro' href=?M000000000?n=0>",
                   "      <b>M000000000</b>",
                   "      </a>",
                   "   </td>",
                   "   <td class='escuro' bgcolor='#000066'>",
                   "       <a class='escuro' href=?M000000000?n=0>",
                   "       <b>ÍNDICE GERAL</b>",
                   "       </a>",
                   "   </td>",
                   "</tr>",
               }) +
               "<tr>   <td class='escuro'>&nbsp</td>   <td class='escuro'>&nbsp</td></tr><tr>   <td colspan='4' "
               "class='escuro' bgcolor='#000066'>   <b>&raquo RESULTADO DA PESQUISA</b>   </td></tr>";
    }

    static std::string priceTitles() {
        return "<tr>   <td align='center' class='claro' bgcolor='#CCCCCC'>      <b>Código</b>   </td>   <td "
               "class='claro' bgcolor='#CCCCCC'>      <b>Descrição</b>   </td>   <td align='center' class='claro' "
               "bgcolor='#CCCCCC'>      <b>Unidade</b>   </td>   <td nowrap align='center' class='claro' "
               "bgcolor='#CCCCCC'>      <b>Preço Unid. (R$)</b>   </td></tr>";
    }
    static std::string groupTitles() {
        return "<tr>   <td align='center' class='claro' bgcolor='#CCCCCC'>      <b>Código</b>   </td>   <td "
               "colspan='3' class='claro' bgcolor='#CCCCCC'>      <b>Descrição</b>   </td></tr>";
    }
    static std::string priceRow(const std::string& code, const std::string& name, const std::string& unit,
                                const std::string& price) {
        return "<tr>   <td align='center' class='claro' bgcolor='#FFFFFF'>" + code +
               "</td>   <td class='claro' bgcolor='#FFFFFF'>" + name +
               "</td>   <td align='center' class='claro' bgcolor='#FFFFFF'>" + unit +
               "</td>   <td align='right' class='claro' bgcolor='#FFFFFF'>" + price + "</td></tr>";
    }
    static std::string groupRow(const std::string& code, const std::string& name, int level) {
        std::string open[] = {"", "      <b>", "      <b><i>", "      "};
        std::string close[] = {"", "</b>", "</i></b>", ""};
        std::string anchor = "      <a class='claro' href='?" + code + "?n=" + std::to_string(level) + "'>";
        return "<tr>   <td align='center' bgcolor='#FFFFFF' class='claro'>" + anchor + "\r\n" + open[level] + code +
               close[level] + "      </a>   </td>   <td colspan='3' bgcolor='#FFFFFF' class='claro'>" + anchor +
               "\r\n" + open[level] + name + close[level] +
               "      </a>   </td></tr><tr>   <td colspan='4' bgcolor='#CCCCCC' height='1'>   </td></tr>";
    }
    static std::string noItems() {
        return "<tr>   <td bgcolor='#FFFFFF' class='claro'>      &nbsp   </td>   <td bgcolor='#FFFFFF' "
               "class='claro'>       Não há itens cadastrados.   </td></tr><tr>   <td colspan='2' bgcolor='#CCCCCC' "
               "height='1'>   </td></tr>";
    }

    std::string expected(const std::string& results) const {
        return latin1(top() + results + "</table></body>\r\n</html>\r\n\r\n");
    }

    std::string search(const std::string& code, std::string words, const std::string& choice) {
        std::string path = core().SearchMT(code, words, choice);
        EXPECT_EQ(path, page("tm.html"));
        return readBytes(path);
    }
};

TEST_F(ViewerMaterialsSearch, WordsInGroupsListGroupLinksByLevel) {
    EXPECT_EQ(search("", "cimento", "grupo"),
              expected(groupTitles() + groupRow("M010000000", "Aglomerantes e Cimentos", 1) +
                       groupRow("M010100000", "Cimentos", 2) + groupRow("M010101000", "Cimento Portland", 3) +
                       groupRow("M010102000", "Cimento branco", 3)));
}

TEST_F(ViewerMaterialsSearch, WordsInPricesListItemsWithUnitAndPrice) {
    EXPECT_EQ(search("", "cimento", "preco"),
              expected(priceTitles() + priceRow("M010101001", "Cimento saco 50 kg", "saco", "44.16") +
                       priceRow("M010101002", "Cimento a granel", "", "")));
}

TEST_F(ViewerMaterialsSearch, EncodedWordsAreDecodedAndMatchedAsOnePhrase) {
    std::string words = "tubo+de+a%E7o";
    core().SearchMT("", words, "preco");
    EXPECT_EQ(words, "tubo de aço");
    EXPECT_EQ(readBytes(page("tm.html")),
              expected(priceTitles() + priceRow("M020101001", "Tubo de aço galvanizado", "m", "12")));

    std::string typed = "de a";
    core().SearchMT("", typed, "preco");
    EXPECT_EQ(typed, "de*a");
}

TEST_F(ViewerMaterialsSearch, CodeSearches) {
    struct Case {
        const char* code;
        const char* words;
        const char* choice;
        std::string results;
    } cases[] = {
        {"M0101", "", "preco",
         priceTitles() + priceRow("M010101001", "Cimento saco 50 kg", "saco", "44.16") +
             priceRow("M010101002", "Cimento a granel", "", "")},
        {"M0101", "", "grupo", groupTitles()}, // items only, and groups show no item
        {"M09", "", "grupo", groupTitles() + noItems()},
        {"M01", "granel", "preco", priceTitles() + priceRow("M010101002", "Cimento a granel", "", "")},
        {"", "inexistente", "preco", priceTitles() + noItems()},
        {"", "cimento", "outro",
         groupTitles() + priceRow("M010101001", "Cimento saco 50 kg", "saco", "44.16") +
             priceRow("M010101002", "Cimento a granel", "", "")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(c.code, c.words, c.choice), expected(c.results)) << c.code << "|" << c.words;
}

} // namespace
} // namespace qelm::viewer::test
