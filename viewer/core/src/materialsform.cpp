/*
 * Writes two shared pieces of the materials pages into a PageText: the search form, whose action
 * is the page's own path, and the row shown when a result is empty.
 */
#include "materialsform.h"

#include <viewer/htmlattribute.h>

namespace qelm::viewer {

void appendMaterialsForm(PageText& page, const std::string& pagePath) {
    // The action value has no quotes around it, so the path goes through the unquoted-attribute
    // escaper rather than the quoted one.
    page.line("<form method='get' action=" + unquotedAttribute(pagePath) + ">");
    page.lines({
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
    });
}

void appendNoItemsRow(PageText& page) {
    // Built from pieces rather than lines, so the two rows (a blank cell beside the message, then
    // a grey rule across both columns) land as one run of text with no line breaks.
    page.piece("<tr>")
        .piece("   <td bgcolor='#FFFFFF' class='claro'>")
        .piece("      &nbsp")
        .piece("   </td>")
        .piece("   <td bgcolor='#FFFFFF' class='claro'>")
        .piece("       Não há itens cadastrados.")
        .piece("   </td>")
        .piece("</tr>")
        .piece("<tr>")
        .piece("   <td colspan='2' bgcolor='#CCCCCC' height='1'>")
        .piece("   </td>")
        .piece("</tr>");
}

} // namespace qelm::viewer
