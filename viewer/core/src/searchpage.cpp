/*
 * Generates the search page. It holds two forms that submit to sm.html, one by code and one by
 * service text, and each form's script refuses an empty field and returns focus to it. The markup
 * is a fixed table of pieces joined without line ends, after one "<html>" line. CreateSearchPage
 * writes the page into the system folder and returns its path, and basSearch opens that path in
 * the navigator.
 */
#include <viewer/navigator.h>
#include <viewer/pagefile.h>
#include <viewer/pagetext.h>
#include <viewer/searchpage.h>

#include <array>
#include <string_view>

namespace qelm::viewer {

namespace {

// The page's pieces, written one after another without line ends.
constexpr std::array<std::string_view, 70> kPieces = {
    "<html>",
    "<head>",
    "<title>Pesquisar</title>",
    kMetaLine,
    "<link rel='stylesheet' href='includes/estilos.css' type='text/css'>",
    "</head>",
    "<script language='JavaScript'>",
    "   function valida_cod(theform) {",
    "      if(theform.codigo.value=='') {",
    "          alert('Digite um código, por favor.');",
    "          theform.codigo.focus();",
    "          return false;",
    "      }",
    "      return true;",
    "   }",
    "</script>",
    "<script language='JavaScript'>",
    "   function valida_des_serv(theform) {",
    "      if(theform.desc_servico.value=='') {",
    "          alert('Digite algum serviço, por favor.');",
    "          theform.desc_servico.focus();",
    "          return false;",
    "      }",
    "      return true;",
    "   }",
    "</script>",
    "<body bgcolor='#EEEEEE' text='#000000' leftmargin='0' rightmargin='0' bottommargin='0' topmargin='0' "
    "marginwidth='0' marginheight='0'>",
    "<table width='100%' border='0' cellspacing='0' cellpadding='0' height='100%'>",
    "  <tr>",
    "    <td align='center' valign='middle'>",
    "      <table border='0' cellspacing='1' cellpadding='4' bgcolor='#000066' width='400'>",
    "        <tr>",
    "          <td bgcolor='#000066' height='30'><b><font face='verdana' size='2' color='#FFFFFF'>&nbsp;Pesquisar",
    "            no Sistema</font></b></td>",
    "        </tr>",
    "        <tr>",
    "          <td bgcolor='#CCCCCC' valign='top'>",
    "            <table width='100%' border='0' cellspacing='0' cellpadding='6'>",
    "              <tr>",
    "                <td><font face='verdana' size='2'>Por c&oacute;digo:</font></td>",
    "              </tr>",
    "              <form action='sm.html' method='GET' name='form1' id='form1' onSubmit='return valida_cod(this)'>",
    "                <tr>",
    "                  <td> <font face='verdana' size='2'>",
    "                    <input type='text' name='codigo' size='6' maxlength='6'>",
    "                    <input type='SUBMIT' border='0' name='botao_buscar' value='buscar'>",
    "                    </font></td>",
    "                </tr>",
    "              </form>",
    "              <form action='sm.html' method='GET' name='form2' id='form2' "
    "onSubmit='return valida_des_serv(this)'>",
    "                <tr>",
    "                  <td><font face='verdana' size='2'>Por serviço:</font></td>",
    "                </tr>",
    "                <tr>",
    "                  <td> <font face='verdana' size='2'>",
    "                    <input type='text' name='desc_servico' size='30'>",
    "                    <input type='SUBMIT' border='0' name='botao_buscar2' value='buscar'>",
    "                    </font></td>",
    "                </tr>",
    "              </form>",
    "            </table>",
    "          </td>",
    "        </tr>",
    "      </table>",
    "      <script>document.form1.codigo.focus();</script>",
    "    </td>",
    "  </tr>",
    "</table>",
    "</body>",
    "</html>",
};

} // namespace

// Returns the path of the written file, which the caller hands to the navigator.
std::string SearchPage::CreateSearchPage() {
    // The path is resolved first, so a missing system folder throws before any text is built.
    std::string path = m_context.pagePath(kSearchFile);
    PageText page;
    // This line ends in CRLF. The pieces that follow start with their own "<html>", so the file
    // holds that tag twice and otherwise stays on a single line.
    page.line("<html>");
    for (std::string_view piece : kPieces)
        page.piece(piece);
    // writePageFile adds one CRLF at the end. While a PageCapture is active on this thread, the
    // page is captured instead of written to disk.
    writePageFile(path, page.str());
    return path;
}

void SearchPage::basSearch(Navigator& navigator) {
    // Each call rewrites the file before navigating, so the page shown is always freshly
    // generated.
    navigator.Navigate(CreateSearchPage());
}

} // namespace qelm::viewer
