/*
 * Tests the service search: the search form page, the code and word result pages written by
 * SearchSM, SearchDesc's body, and the statement-by-statement reference list. The fixture fills
 * the catalog with groups, subgroups, documents of several types and price rows. The static
 * helpers rebuild the expected HTML piece by piece with the markup the lists write. Each page case
 * has sm.html written and its bytes compared with the expected page encoded as Latin-1.
 */
#include "recordingnavigator.h"
#include "searchbystatement.h"
#include "viewerfixture.h"

#include <viewer/navigator.h>

#include <vector>

namespace qelm::viewer::test {
namespace {

// Twelve and twenty-five non-breaking spaces, matching the indents of document lines and of
// standard drawings.
const std::string kI12 = [] {
    std::string s;
    for (int i = 0; i < 12; ++i)
        s += "&nbsp;";
    return s;
}();
const std::string kI25 = [] {
    std::string s;
    for (int i = 0; i < 25; ++i)
        s += "&nbsp;";
    return s;
}();

class ViewerServiceSearch : public ViewerFixture {
protected:
    // Canteiro de Obras has materiais 1, Placas de Obra 0 and Escavação null, so only Canteiro
    // gets a materials link. Canteiro holds one document for each of several types, and its two DP
    // rows are stored out of code order, so the lists must sort them by code.
    void SetUp() override {
        ViewerFixture::SetUp();
        group(1, "01", "Serviços Preliminares");
        group(2, "02", "Movimento de Terra");
        group(3, "ET", "Especificações");
        subgroup(10, 1, "010100", "Canteiro de Obras", 1);
        subgroup(11, 1, "010200", "Placas de Obra", 0);
        subgroup(20, 2, "020100", "Escavação", com::Variant::null());
        document(100, 10, "ET0101", "Especificação do canteiro", "et0101.pdf", "01/010100/", "ET");
        document(101, 10, "XX0101", "Nota", "xx0101.pdf", "01/010100/", "XX");
        document(102, 10, "TP0101", "Tabela impressa", "tp0101.pdf", "01/010100/", "TP");
        document(103, 10, "MP0101", "Procedimento", "mp0101.pdf", "01/010100/", "MP");
        document(104, 10, "CM0101", "Critério de medição", "cm0101.pdf", "01/010100/", "CM");
        document(105, 10, "DP0102", "Portão", "dp0102.pdf", "01/010100/", "DP");
        document(106, 10, "DP0101", "Tapume", "dp0101.pdf", "01/010100/", "DP");
        document(110, 11, "ET0201", "Placa", "et0201.pdf", "01/010200/", "ET");
        // The rows ending in 00 are the ones each prefix excludes, so 010101 is the first match
        // for prefix 0101, and prefix 0201 matches nothing.
        price("010100", "Canteiro", "", com::Variant::null());
        price("010101", "Barracão", "m²", 10.0);
        price("010102", "Tapume", "m²", 20.0);
        price("020100", "Escavação", "", com::Variant::null());
    }

    // Expects image and document links under /cd/, the application path the fixture's output uses.
    static std::string entry(const std::string& icon, const std::string& href, const std::string& text) {
        return kI12 + "<img src='/cd/imagens/" + icon + "' width='19' height='16'><a class='busca' href='" + href +
               "'>" + text + "</a><br>";
    }
    // Canteiro's entries in the order the lists write them: ET first; then CM, MP, TP and XX by
    // code, with icons by type and the plain page icon for XX; the price link to 010101; the
    // materials link to 010100; and the drawings, DP0101 before DP0102.
    static std::string canteiroEntries() {
        return entry("page_et.gif", "/cd/arvore/01/010100/et0101.pdf", "Especificação do canteiro") +
               entry("page_cm.gif", "/cd/arvore/01/010100/cm0101.pdf", "Critério de medição") +
               entry("page_mp.gif", "/cd/arvore/01/010100/mp0101.pdf", "Procedimento") +
               entry("page_tp.gif", "/cd/arvore/01/010100/tp0101.pdf", "Tabela impressa") +
               entry("page.gif", "/cd/arvore/01/010100/xx0101.pdf", "Nota") +
               entry("page_tp.gif", "*010101", "Tabela de Preços") +
               entry("page_tp.gif", "#010100", "Tabela de Materiais") + kI12 +
               "<img src='/cd/imagens/folderopen.gif' width='19' height='16'>Desenhos Padrão<br>" + "<font size='1'>" +
               kI25 +
               "<img src='/cd/imagens/page_dp.gif' width='19' height='16'><a class='busca' "
               "href='/cd/arvore/01/010100/dp0101.pdf'>Tapume</a></font><br>" +
               "<font size='1'>" + kI25 +
               "<img src='/cd/imagens/page_dp.gif' width='19' height='16'><a class='busca' "
               "href='/cd/arvore/01/010100/dp0102.pdf'>Portão</a></font><br>";
    }
    // Placas has one ET document, no price rows under 0102 and materiais 0, so it gets nothing
    // else.
    static std::string placasEntries() { return entry("page_et.gif", "/cd/arvore/01/010200/et0201.pdf", "Placa"); }
    static std::string groupLine(const std::string& code, const std::string& name) {
        return "<p>" + code + " - " + name + "</a><br>";
    }
    static std::string subgroupLine(const std::string& code, const std::string& name) {
        return "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<b>" + code + " - " + name + "</b><br>";
    }
    // Wraps heading and body in the fixed result markup, ending with CRLF, and encodes the whole
    // page as Latin-1.
    static std::string resultsPage(const std::string& heading, const std::string& body) {
        return latin1("<html><head><title>Resultado da Busca</title><meta http-equiv='Content-Type' "
                      "content='text/html; charset=iso-8859-1'></head><body bgcolor='#EEEEEE' text='#000000'><p><font "
                      "face='Verdana, Arial, Helvetica, sans-serif' size='2'><b>" +
                      heading + "</b></font></p><p> <font face='Verdana, Arial, Helvetica, sans-serif' size='2'>" +
                      body + "</font></p></body></html>\r\n");
    }
};

TEST_F(ViewerServiceSearch, SearchPageIsWrittenAndShown) {
    // basSearch must write the form to sm.html and navigate exactly once, to that page.
    RecordingNavigator navigator;
    core().basSearch(navigator);
    ASSERT_EQ(navigator.addresses, std::vector<std::string>{page("sm.html")});
    std::string expected =
        "<html>\r\n<html><head><title>Pesquisar</title><meta http-equiv='Content-Type' content='text/html; "
        "charset=iso-8859-1'><link rel='stylesheet' href='includes/estilos.css' type='text/css'></head><script "
        "language='JavaScript'>   function valida_cod(theform) {      if(theform.codigo.value=='') {          "
        "alert('Digite um código, por favor.');          theform.codigo.focus();          return false;      }      "
        "return true;   }</script><script language='JavaScript'>   function valida_des_serv(theform) {      "
        "if(theform.desc_servico.value=='') {          alert('Digite algum serviço, por favor.');          "
        "theform.desc_servico.focus();          return false;      }      return true;   }</script><body "
        "bgcolor='#EEEEEE' text='#000000' leftmargin='0' rightmargin='0' bottommargin='0' topmargin='0' "
        "marginwidth='0' marginheight='0'><table width='100%' border='0' cellspacing='0' cellpadding='0' "
        "height='100%'>  <tr>    <td align='center' valign='middle'>      <table border='0' cellspacing='1' "
        "cellpadding='4' bgcolor='#000066' width='400'>        <tr>          <td bgcolor='#000066' "
        "height='30'><b><font "
        "face='verdana' size='2' color='#FFFFFF'>&nbsp;Pesquisar            no Sistema</font></b></td>        </tr>   "
        "     <tr>          <td bgcolor='#CCCCCC' valign='top'>            <table width='100%' border='0' "
        "cellspacing='0' cellpadding='6'>              <tr>                <td><font face='verdana' size='2'>Por "
        "c&oacute;digo:</font></td>              </tr>              <form action='sm.html' method='GET' name='form1' "
        "id='form1' onSubmit='return valida_cod(this)'>                <tr>                  <td> <font "
        "face='verdana' size='2'>                    <input type='text' name='codigo' size='6' maxlength='6'>        "
        "            <input type='SUBMIT' border='0' name='botao_buscar' value='buscar'>                    "
        "</font></td>                </tr>              </form>              <form action='sm.html' method='GET' "
        "name='form2' id='form2' onSubmit='return valida_des_serv(this)'>                <tr>                  "
        "<td><font face='verdana' size='2'>Por serviço:</font></td>                </tr>                <tr>          "
        "        <td> <font face='verdana' size='2'>                    <input type='text' name='desc_servico' "
        "size='30'>                    <input type='SUBMIT' border='0' name='botao_buscar2' value='buscar'>          "
        "          </font></td>                </tr>              </form>            </table>          </td>        "
        "</tr>      </table>      <script>document.form1.codigo.focus();</script>    </td>  "
        "</tr></table></body></html>\r\n";
    EXPECT_EQ(readBytes(page("sm.html")), latin1(expected));
}

// The statement-by-statement reference the set-based lists are checked against (queryform_test).
TEST_F(ViewerServiceSearch, ReferenceListsEveryKindOfEntryInOrder) {
    // Code 0101 has subgroup part 01, so only subgroup 010100 is listed, under its group's line.
    EXPECT_EQ(reference::searchCodeByStatement(core().context(), "0101"),
              groupLine("01", "Serviços Preliminares") + subgroupLine("010100", "Canteiro de Obras") +
                  canteiroEntries() + "</p>");
}

TEST_F(ViewerServiceSearch, CodeSearchPages) {
    std::string group01 = groupLine("01", "Serviços Preliminares") + subgroupLine("010100", "Canteiro de Obras") +
                          canteiroEntries() + subgroupLine("010200", "Placas de Obra") + placasEntries() + "</p>";
    std::string sub0102 =
        groupLine("01", "Serviços Preliminares") + subgroupLine("010200", "Placas de Obra") + placasEntries() + "</p>";
    // Spaces are removed before searching, and the heading marks missing parts with [..]. "020"
    // keeps the lone 0 and lists only Escavação's line, "99" finds no group and leaves only the
    // closing tag, "0" gets the too-short message and an empty code gives an empty body.
    struct Case {
        const char* code;
        const char* heading;
        std::string body;
    } cases[] = {
        {"01", "Resultado da busca pelo código 01[..][..]:", group01},
        {" 0 1 ", "Resultado da busca pelo código 01[..][..]:", group01},
        {"0100", "Resultado da busca pelo código 0100[..]:", group01}, // subgroup part 00: the group
        {"0112", "Resultado da busca pelo código 0112[..]:", group01}, // subgroup part above 09: the group
        {"0102", "Resultado da busca pelo código 0102[..]:", sub0102},
        {"010299", "Resultado da busca pelo código 010299:", sub0102}, // characters 5-6 are not searched
        {"020", "Resultado da busca pelo código 020[..]:",
         groupLine("02", "Movimento de Terra") + subgroupLine("020100", "Escavação") + "</p>"},
        {"99", "Resultado da busca pelo código 99[..][..]:", "</p>"},
        {"0", "Resultado da busca:", "<p>:: Código muito pequeno para ser pesquisado.<p>"},
        {"", "Resultado da busca:", ""},
    };
    for (const Case& c : cases) {
        std::string code = c.code;
        std::string words;
        // SearchSM takes code and words by reference and returns the path of the page it wrote.
        std::string path = core().SearchSM(code, words, "");
        EXPECT_EQ(path, page("sm.html"));
        EXPECT_EQ(readBytes(path), resultsPage(c.heading, c.body)) << "code '" << c.code << "'";
    }
}

TEST_F(ViewerServiceSearch, WordSearchPages) {
    std::string canteiro = subgroupLine("010100", "Canteiro de Obras") + canteiroEntries();
    std::string placas = subgroupLine("010200", "Placas de Obra") + placasEntries();
    std::string group01 = groupLine("01", "Serviços Preliminares");
    // wordsAfter is what SearchSM leaves in its words argument: the decoded, upper-cased,
    // '+'-to-space text, or just the decoded text when the words are too short to search. The
    // heading shows the decoded words with '+' kept.
    struct Case {
        const char* words;
        const char* heading;
        std::string body;
        const char* wordsAfter;
    } cases[] = {
        {"canteiro", "Resultado da busca por canteiro :", group01 + canteiro + "</p>", "CANTEIRO"},
        {"obra", "Resultado da busca por obra :", group01 + canteiro + placas + "</p>", "OBRA"},
        // the group's name matches: all its subgroups
        {"servi%E7os", "Resultado da busca por serviços :", group01 + canteiro + placas + "</p>", "SERVIÇOS"},
        {"de+terra", "Resultado da busca por de+terra :",
         groupLine("02", "Movimento de Terra") + subgroupLine("020100", "Escavação") + "</p>", "DE TERRA"},
        {"tubo+de+a%E7o", "Resultado da busca por tubo+de+aço :", "", "TUBO DE AÇO"},
        {"ab", "Resultado da busca por ab :", "<p>:: Palavra-chave muito pequena para ser pesquisada.<p>", "ab"},
        {"%E7%E3", "Resultado da busca por çã :", "<p>:: Palavra-chave muito pequena para ser pesquisada.<p>", "çã"},
    };
    for (const Case& c : cases) {
        std::string code;
        std::string words = c.words;
        core().SearchSM(code, words, "");
        EXPECT_EQ(readBytes(page("sm.html")), resultsPage(c.heading, c.body)) << c.words;
        // The words argument is checked after the call as well as the page.
        EXPECT_EQ(words, c.wordsAfter) << c.words;
    }
}

TEST_F(ViewerServiceSearch, SearchDescStoresThePreparedWords) {
    // SearchDesc returns only the list body, without the page wrapper, and leaves the prepared
    // words in its argument.
    std::string words = "placas+de+obra";
    EXPECT_EQ(core().SearchDesc(words), groupLine("01", "Serviços Preliminares") +
                                            subgroupLine("010200", "Placas de Obra") + placasEntries() + "</p>");
    EXPECT_EQ(words, "PLACAS DE OBRA");
}

} // namespace
} // namespace qelm::viewer::test
