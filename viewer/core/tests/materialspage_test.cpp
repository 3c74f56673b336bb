#include "viewerfixture.h"

namespace qelm::viewer::test {
namespace {

class ViewerMaterialsPage : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        material("M010000000", "Aglomerantes");
        material("M010100000", "Cimentos");
        material("M010101000", "Cimento Portland");
        material("M010101001", "Cimento saco 50 kg", "saco", 44.16);
        material("M010101002", "Cimento a granel", com::Variant::null(), com::Variant::null());
        material("M010102000", "Cimento branco");
        material("M010200000", "Cal");
        material("M020000000", "Agregados");
        material("M020100000", "Areia");
        m_file = page("tm.html");
    }

    std::string link(const std::string& code, int level) const {
        return m_file + "?" + code + "?n=" + std::to_string(level);
    }

    std::string formAndTop() const {
        return tableShell("<title>Tabela de Materiais</title>") +
               crlf({
                   "<form method='get' action=" + m_file + ">",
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
               });
    }

    std::string wholePage(const std::string& table) const {
        return latin1(formAndTop() + table + crlf({"</body>", "</html>"}) + "\r\n");
    }

    static std::string opening() {
        return crlf({"", "<table border='0' cellspacing='0' cellpadding='4' width='100%'>"});
    }

    static std::string noItems() {
        return "<tr>   <td bgcolor='#FFFFFF' class='claro'>      &nbsp   </td>   <td bgcolor='#FFFFFF' "
               "class='claro'>       Não há itens cadastrados.   </td></tr><tr>   <td colspan='2' bgcolor='#CCCCCC' "
               "height='1'>   </td></tr>";
    }

    std::string indexLinks(bool levelOne) const {
        std::string target = m_file + "?M000000000?n=0>";
        if (levelOne)
            return crlf({"<tr>", "   <td width='85' align='center' class='escuro' bgcolor='#000066'>",
                         "       <a class='escuro' href=" + target, "           <b>M000000000</b>", "       </a>",
                         "   </td>", "   <td class='escuro' bgcolor='#000066'>",
                         "       <a class='escuro' href=" + target, "           <b>ÍNDICE GERAL</b>", "       </a>",
                         "   </td>", "</tr>"});
        return crlf({"<tr>", "   <td width='85' align='center' class='escuro' bgcolor='#000066'>",
                     "      <a class='escuro' href=" + target, "      <b>M000000000</b>", "      </a>", "   </td>",
                     "   <td class='escuro' bgcolor='#000066'>", "       <a class='escuro' href=" + target,
                     "       <b>ÍNDICE GERAL</b>", "       </a>", "   </td>", "</tr>"});
    }

    static std::string level0Heading() {
        return crlf({"<tr>", "    <td width='85' align='center' class='escuro' bgcolor='#000066'>",
                     "        <b>M000000000</b>", "    </td>", "    <td class='escuro' bgcolor='#000066'>",
                     "        <b>ÍNDICE GERAL</b>", "    </td>", "</tr>", "<tr>",
                     "    <td bgcolor='#CCCCCC' class='claro' align='center'>", "        <b>Código</b>", "    </td>",
                     "    <td bgcolor='#CCCCCC' class='claro'>", "        <b>Descrição</b>", "    </td>", "</tr>"});
    }

    std::string level0Row(const std::string& code, const std::string& name) const {
        return crlf({"<tr>", "   <td align='center' bgcolor='#FFFFFF' class='claro'>",
                     "       <a class='claro' href='" + link(code, 1) + "'>" + code + "</a>", "   </td>",
                     "   <td bgcolor='#FFFFFF' class='claro'>",
                     "       <a class='claro' href='" + link(code, 1) + "'>" + name + "</a>", "   </td>", "</tr>",
                     "<tr>", "   <td colspan='2' bgcolor='#CCCCCC' height='1'>", "   </td>", "</tr>"});
    }

    std::string level1Row(const std::string& code, const std::string& name) const {
        return "<tr>   <td align='center' bgcolor='#FFFFFF' class='claro'>      <a class='claro' href='" +
               link(code, 2) + "'>" + code + "</a>\r\n" +
               "   </td>   <td bgcolor='#FFFFFF' class='claro'>      <a class='claro' href='" + link(code, 2) + "'>" +
               name + "</a>\r\n" + "   </td></tr><tr>   <td colspan='2' bgcolor='#CCCCCC' height='1'></td></tr>";
    }

    std::string level2Link(const std::string& code, const std::string& name) const {
        return crlf({"<tr>", "   <td bgcolor='#FFFFFF' class='claro' align='center'>",
                     "      <a class='claro' href='" + link(code, 3) + "'>", "      " + code, "      </a>", "   </td>",
                     "   <td bgcolor='#FFFFFF' class='claro'>", "      <a class='claro' href='" + link(code, 3) + "'>",
                     "      " + name, "      </a>", "   </td>", "</tr>", "<tr>",
                     "   <td colspan='2' bgcolor='#CCCCCC' height='1'>", "   </td>", "</tr>"});
    }

    std::string m_file;
};

TEST_F(ViewerMaterialsPage, GeneralIndexListsTheLevelOneGroups) {
    std::string path = core().CreateQueryAndShowTM("M000000000", "0");
    EXPECT_EQ(path, page("tm.html"));
    std::string table = opening() + level0Heading() + level0Row("M010000000", "Aglomerantes") +
                        level0Row("M020000000", "Agregados") + "</table>";
    EXPECT_EQ(readBytes(path), wholePage(table));
}

TEST_F(ViewerMaterialsPage, LevelOneShowsItsGroupThenItsLevelTwoGroups) {
    std::string path = core().CreateQueryAndShowTM("M010000000", "1");
    std::string table =
        opening() + indexLinks(true) +
        crlf({"<tr>", "   <td class='escuro'>", "       &nbsp", "   </td>", "   <td class='escuro'>", "       &nbsp",
              "   </td>", "</tr>"}) +
        "<tr>   <td align='center' class='escuro' bgcolor='#000099'>      <b>M010000000</b>   </td>   <td "
        "class='escuro' bgcolor='#000099'>      <b>Aglomerantes</b>   </td></tr><tr>   <td bgcolor='#CCCCCC' "
        "class='claro' align='center'>      <b>Código</b>   </td>   <td bgcolor='#CCCCCC' class='claro'>      "
        "<b>Descrição</b>   </td></tr>" +
        level1Row("M010000000", "Aglomerantes") + level1Row("M010100000", "Cimentos") + level1Row("M010200000", "Cal") +
        "</table>";
    EXPECT_EQ(readBytes(path), wholePage(table));
}

TEST_F(ViewerMaterialsPage, LevelTwoLinksUpToLevelOneAndDownToLevelThree) {
    std::string path = core().CreateQueryAndShowTM("M010100000", "2");
    std::string up = "      <a class='escuro' href='" + link("M010000000", 1) + "'>";
    std::string table =
        opening() + indexLinks(false) +
        crlf({"<tr>",
              "   <td align='center' class='escuro' bgcolor='#000099'>",
              up,
              "      <b>M010000000</b>",
              "      </a>",
              "   </td>",
              "   <td class='escuro' bgcolor='#000099'>",
              up,
              "      <b>Aglomerantes</b>",
              "      </a>",
              "   </td>",
              "</tr>",
              "<tr>",
              "   <td class='escuro'>",
              "      &nbsp",
              "   </td>",
              "   <td class='escuro'>",
              "      &nbsp",
              "   </td>",
              "</tr>"}) +
        crlf({"<tr>", "   <td align='center' class='escuro' bgcolor='#0059B3'>", "      <b>M010100000</b>", "   </td>",
              "   <td class='escuro' bgcolor='#0059B3'>", "      <b>Cimentos</b>", "   </td>", "</tr>", "<tr>",
              "   <td bgcolor='#CCCCCC' class='claro' align='center'>", "      <b>Código</b>", "   </td>",
              "   <td bgcolor='#CCCCCC' class='claro'>", "      <b>Descrição</b>", "   </td>", "</tr>"}) +
        level2Link("M010101000", "Cimento Portland") + level2Link("M010102000", "Cimento branco") + "</table>";
    EXPECT_EQ(readBytes(path), wholePage(table));
}

TEST_F(ViewerMaterialsPage, LevelThreeShowsItsItemsWithUnitAndPrice) {
    std::string path = core().CreateQueryAndShowTM("M010101000", "3");
    std::string toOne = "      <a class='escuro' href='" + link("M010000000", 1) + "'>";
    std::string toTwo = "      <a class='escuro' href='" + link("M010100000", 2) + "'>";
    std::string table =
        opening() + indexLinks(false) +
        crlf({"<tr>", "   <td align=center class=escuro bgcolor=#000099>", toOne, "", "      <b>M010000000</b>",
              "      </a>", "   </td>", "   <td class=escuro bgcolor=#000099 colspan=3>", toOne,
              "      <b>Aglomerantes</b>", "      </a>", "   </td>", "</tr>"}) +
        crlf({"<tr>",
              "   <td align=center class=escuro bgcolor=#0059B3>",
              toTwo,
              "      <b>M010100000</b>",
              "      </a>",
              "   </td>",
              "   <td class=escuro bgcolor=#0059B3 colspan=3>",
              toTwo,
              "      <b>Cimentos</b>",
              "      </a>",
              "   </td>",
              "</tr>",
              "<tr>",
              "   <td class=escuro>",
              "      &nbsp",
              "   </td>",
              "   <td class=escuro>",
              "      &nbsp",
              "   </td>",
              "</tr>"}) +
        crlf({"<tr>",
              "   <td align=center class=escuro bgcolor=#0066CC>",
              "      <b>M010101000</b>",
              "   </td>",
              "   <td colspan=3 class=escuro bgcolor=#0066CC>",
              "      <b>Cimento Portland</b>",
              "   </td>",
              "</tr>",
              "<tr>",
              "   <td align=center class=claro bgcolor=#CCCCCC>",
              "      <b>Código</b>",
              "   </td>",
              "   <td class=claro bgcolor=#CCCCCC>",
              "      <b>Descrição</b>",
              "   </td>",
              "   <td align=center class=claro bgcolor=#CCCCCC>",
              "      <b>Unidade</b>",
              "   </td>",
              "   <td nowrap align=center class=claro bgcolor=#CCCCCC>",
              "      <b>Preço Unid. (R$)</b>",
              "   </td>",
              "</tr>"}) +
        "<tr>   <td align=center class=claro bgcolor=#FFFFFF>M010101001</td>   <td class=claro "
        "bgcolor=#FFFFFF>Cimento saco 50 kg</td>   <td align=center class=claro bgcolor=#FFFFFF>saco</td>   <td "
        "align=center class=claro bgcolor=#FFFFFF>44.16</td></tr>"
        "<tr>   <td align=center class=claro bgcolor=#FFFFFF>M010101002</td>   <td class=claro "
        "bgcolor=#FFFFFF>Cimento a granel</td>   <td align=center class=claro bgcolor=#FFFFFF></td>   <td "
        "align=center class=claro bgcolor=#FFFFFF></td></tr>"
        "</table>";
    EXPECT_EQ(readBytes(path), wholePage(table));
}

TEST_F(ViewerMaterialsPage, LevelsWithoutRowsShowTheNoItemsRow) {
    for (const char* level : {"1", "2", "3"})
        EXPECT_EQ(core().ImprimeMT("M090000000", level, m_file), opening() + noItems() + "</table>") << level;
}

TEST_F(ViewerMaterialsPage, LevelsOutsideTheHierarchy) {
    struct Case {
        const char* level;
        bool noItemsRow; // else only the table's opening and end
    } cases[] = {
        {"x", false}, // a letter reads as 0: the index statement runs, no layout matches
        {"", false},  {"00", false},        {"4", true}, // no statement for these: the empty result instead
        {"-1", true}, {"9999999999", true}, {"1.5", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core().ImprimeMT("M010000000", c.level, m_file),
                  opening() + (c.noItemsRow ? noItems() : "") + "</table>")
            << "level '" << c.level << "'";
}

TEST_F(ViewerMaterialsPage, GeneralIndexWithoutRowsShowsOnlyItsHeading) {
    exec("DELETE FROM tabela_materiais", {});
    EXPECT_EQ(core().ImprimeMT("M000000000", "0", m_file), opening() + level0Heading() + "</table>");
}

} // namespace
} // namespace qelm::viewer::test
