/*
 * Builds the price page for a service code. It first writes a header row from the code's own
 * record, then one row for each code sharing its first four characters, leaving out that prefix's
 * "00" code. cabecalho and imprime each open and close their own query. CreateQueryAndShowTP wraps
 * their output in the shared table shell, writes the result into the system folder and returns the
 * file's path.
 */
#include <viewer/catalog.h>
#include <viewer/moneytext.h>
#include <viewer/pagefile.h>
#include <viewer/pagetext.h>
#include <viewer/pricepage.h>
#include <viewer/text.h>

namespace qelm::viewer {

namespace {

constexpr const char* kNbsp = "&nbsp;";

// An empty cell would collapse in the table, so empty values show a blank.
std::string cellText(const dao::Recordset& rows, const char* name) {
    std::string value = fieldText(rows, name);
    return value.empty() ? kNbsp : value;
}

std::string priceCell(const dao::Recordset& rows) {
    // The price is formatted by priceText; an empty result shows a blank so the cell keeps its
    // width.
    std::string value = priceText(fieldValue(rows, "preco"));
    return value.empty() ? kNbsp : value;
}

} // namespace

std::string PricePage::cabecalho(const std::string& cCodeSearch) {
    dao::Recordset rows = m_context.catalog.query("SELECT * FROM tabela_precos WHERE codigo = ?", {cCodeSearch});
    // The heading is left as question marks when no record has the code, and is empty when
    // servicos is null.
    std::string heading = "??????????";
    if (!rows.Eof()) {
        if (fieldIsNull(rows, "servicos"))
            heading.clear();
        else
            heading = cellText(rows, "servicos");
    }
    rows.Close();
    return "<tr><td bgcolor='#000099' class='escuro' align='center'><b>" + cCodeSearch + "</b></td>" +
           "<td bgcolor='#000099' colspan='3' class='escuro'><b>" + heading + "</b></td></tr>";
}

std::string PricePage::imprime(const std::string& cCodeSearch) {
    // For example, the code "0102" gives the pattern "0102*" and leaves out "010200", the prefix's
    // own heading code.
    std::string prefix = text::left(cCodeSearch, 4);
    dao::Recordset rows = m_context.catalog.query("SELECT * FROM tabela_precos WHERE codigo LIKE ? AND codigo <> ?",
                                                  {prefix + "*", prefix + "00"});
    PageText items;
    for (; !rows.Eof(); rows.MoveNext()) {
        items.line("<tr>")
            .line("   <td align='center' class='claro' bgcolor='#FFFFFF'>" + cellText(rows, "codigo") + "</td>")
            .line("   <td class='claro' bgcolor='#FFFFFF'>" + cellText(rows, "servicos") + "</td>")
            .line("   <td align='center' class='claro' bgcolor='#FFFFFF'>" + cellText(rows, "unidade") + "</td>")
            .line("   <td align='center' class='claro' bgcolor='#FFFFFF'>" + priceCell(rows) + "</td>")
            .line("</tr>")
            .line("<tr>")
            .line("   <td colspan='4' bgcolor='#CCCCCC' height='1'></td>")
            .line("</tr>");
    }
    rows.Close();
    // Every row already ends in CRLF, so the caller adds the whole block as one piece.
    return items.take();
}

std::string PricePage::CreateQueryAndShowTP(const std::string& cCodeSearch) {
    PageText page;
    appendTablePageShell(page, kPriceTitleLine);
    page.lines({
        "  <tr>",
        "    <td bgcolor='#000066' colspan='3' class='escuro'><b>TABELA DE PREÇOS DO SERVIÇO</b></td>",
        "    <td bgcolor='#000066' class='escuro' align='right'><a class='escuro' "
        "href='javascript:parent.print();'>:: <b>IMPRIMIR</b> ::</a></td>",
        "  </tr>",
        "  <tr>",
        "    <td colspan='4' class='escuro'>&nbsp;</td>",
        "  </tr>",
    });
    page.line(cabecalho(cCodeSearch));
    // This is written without a line end, so "  <tr>" and the first header cell share a line in
    // the file.
    page.piece("  <tr>");
    page.lines({
        "     <td align='center' class='claro' bgcolor='#CCCCCC'><b>Código</b></td>",
        "     <td class='claro' bgcolor='#CCCCCC'><b>Descrição</b></td>",
        "     <td align='center' class='claro' bgcolor='#CCCCCC'><b>Unidade</b></td>",
        "     <td nowrap align='center' class='claro' bgcolor='#CCCCCC'><b>Preço (R$)</b></td>",
        "  </tr>",
    });
    page.piece(imprime(cCodeSearch));
    page.lines({"</table>", "</body>", "</html>"});

    // pagePath throws ViewerError when the system folder is unknown, so nothing is written in that
    // case.
    std::string path = m_context.pagePath(kPriceTableFile);
    writePageFile(path, page.str());
    return path;
}

} // namespace qelm::viewer
