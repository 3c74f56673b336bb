#include "materialsform.h"

#include <viewer/acentdecoder.h>
#include <viewer/catalog.h>
#include <viewer/htmlattribute.h>
#include <viewer/materialssearch.h>
#include <viewer/moneytext.h>
#include <viewer/pagefile.h>
#include <viewer/pagetext.h>
#include <viewer/text.h>

#include <vector>

namespace qelm::viewer {

namespace {

void decodeKeyword(std::string& words) {
    ConvertAcentHexToDec(words);
    words = text::replaceAll(words, "+", " ");
}

void appendIndexAndBand(PageText& page) {
    page.line("<table border='0' cellspacing='0' cellpadding='4' width='100%'><tr>");
    page.lines({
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
    });
    page.piece("<tr>   <td class='escuro'>&nbsp</td>   <td class='escuro'>&nbsp</td></tr>"
               "<tr>   <td colspan='4' class='escuro' bgcolor='#000066'>   <b>&raquo RESULTADO DA PESQUISA</b>   "
               "</td></tr>");
}

void appendColumnTitles(PageText& page, const std::string& choice) {
    if (choice == "preco")
        page.piece("<tr>   <td align='center' class='claro' bgcolor='#CCCCCC'>      <b>Código</b>   </td>"
                   "   <td class='claro' bgcolor='#CCCCCC'>      <b>Descrição</b>   </td>"
                   "   <td align='center' class='claro' bgcolor='#CCCCCC'>      <b>Unidade</b>   </td>"
                   "   <td nowrap align='center' class='claro' bgcolor='#CCCCCC'>      <b>Preço Unid. (R$)</b>   </td>"
                   "</tr>");
    else
        page.piece("<tr>   <td align='center' class='claro' bgcolor='#CCCCCC'>      <b>Código</b>   </td>"
                   "   <td colspan='3' class='claro' bgcolor='#CCCCCC'>      <b>Descrição</b>   </td></tr>");
}

void appendPriceRow(PageText& page, const dao::Recordset& rows) {
    page.piece("<tr>   <td align='center' class='claro' bgcolor='#FFFFFF'>")
        .piece(fieldText(rows, "codigo"))
        .piece("</td>   <td class='claro' bgcolor='#FFFFFF'>")
        .piece(fieldText(rows, "material"))
        .piece("</td>   <td align='center' class='claro' bgcolor='#FFFFFF'>")
        .piece(fieldText(rows, "unidade"))
        .piece("</td>   <td align='right' class='claro' bgcolor='#FFFFFF'>")
        .piece(priceText(fieldValue(rows, "preco")))
        .piece("</td></tr>");
}

// The code without its trailing (and leading) zeros tells the group's level.
std::string significantPart(const std::string& code) {
    std::size_t first = code.find_first_not_of('0');
    if (first == std::string::npos)
        return {};
    std::size_t last = code.find_last_not_of('0');
    return code.substr(first, last - first + 1);
}

void appendGroupRow(PageText& page, const dao::Recordset& rows) {
    std::string code = fieldText(rows, "codigo");
    std::size_t size = text::length(significantPart(code));
    const char* target = size <= 3 ? "?n=1'>" : size <= 5 ? "?n=2'>" : size <= 7 ? "?n=3'>" : nullptr;
    if (!target)
        return;
    const char* open = size <= 3 ? "      <b>" : size <= 5 ? "      <b><i>" : "      ";
    const char* close = size <= 3 ? "</b>" : size <= 5 ? "</i></b>" : "";
    std::string anchor = "      <a class='claro' href='?" + quotedAttribute(code) + target;
    page.line("<tr>   <td align='center' bgcolor='#FFFFFF' class='claro'>" + anchor);
    page.line(open + code + close + "      </a>   </td>   <td colspan='3' bgcolor='#FFFFFF' class='claro'>" + anchor);
    page.piece(open + fieldText(rows, "material") + close +
               "      </a>   </td></tr><tr>   <td colspan='4' bgcolor='#CCCCCC' height='1'>   </td></tr>");
}

} // namespace

std::string MaterialsSearch::SearchMT(const std::string& cCodeSearch, std::string& cDescSearch,
                                      const std::string& cSelectSearch) {
    std::string path = m_context.pagePath(kMaterialsFile);
    cDescSearch = text::replaceAll(cDescSearch, " ", "*");

    PageText page;
    appendTablePageShell(page, kMaterialsTitleLine);
    appendMaterialsForm(page, path);
    page.lines({"</table>", "<br>"});
    appendIndexAndBand(page);
    appendColumnTitles(page, cSelectSearch);

    const char* sql = nullptr;
    std::vector<com::Variant> params;
    if (!cCodeSearch.empty() && !cDescSearch.empty()) {
        decodeKeyword(cDescSearch);
        sql = "SELECT * FROM tabela_materiais WHERE codigo LIKE ? AND material LIKE ? AND codigo NOT LIKE '*000' "
              "ORDER BY codigo ASC";
        params = {cCodeSearch + "*", "*" + cDescSearch + "*"};
    } else if (!cCodeSearch.empty()) {
        sql = "SELECT * FROM tabela_materiais WHERE codigo LIKE ? AND codigo NOT LIKE '*000' ORDER BY codigo ASC";
        params = {cCodeSearch + "*"};
    } else if (!cDescSearch.empty()) {
        decodeKeyword(cDescSearch);
        sql = cSelectSearch == "grupo"
                  ? "SELECT * FROM tabela_materiais WHERE material LIKE ? ORDER BY codigo ASC"
                  : "SELECT * FROM tabela_materiais WHERE material LIKE ? AND codigo NOT LIKE '*000' "
                    "ORDER BY codigo ASC";
        params = {"*" + cDescSearch + "*"};
    }

    if (sql) {
        dao::Recordset rows = m_context.catalog.query(sql, params);
        if (rows.Eof())
            appendNoItemsRow(page);
        for (; !rows.Eof(); rows.MoveNext()) {
            if (cSelectSearch != "grupo")
                appendPriceRow(page, rows);
            else
                appendGroupRow(page, rows);
        }
        rows.Close();
    } else {
        // Both fields empty: the handlers never ask for it; show that nothing matches.
        appendNoItemsRow(page);
    }
    page.piece("</table></body>").line().line("</html>");
    writePageFile(path, page.str());
    return path;
}

} // namespace qelm::viewer
