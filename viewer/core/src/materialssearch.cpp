/*
 * Runs a free search on the materials table from the form's code, keyword and choice, and writes
 * the result page to the materials page path, which it returns. The page is the shared shell and
 * form, links to the general index, column titles, then one row per match. Matches are shown
 * either as priced rows or, for the group view, as linked rows for group codes only.
 */
#include "materialsform.h"

#include <viewer/acentdecoder.h>
#include <viewer/catalog.h>
#include <viewer/htmlattribute.h>
#include <viewer/materialssearch.h>
#include <viewer/moneytext.h>
#include <viewer/pagefile.h>
#include <viewer/pagetext.h>
#include <viewer/text.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace qelm::viewer {

namespace {

// Runs after SearchMT has turned spaces into '*', so any '+' becomes a space that stays literal in
// the LIKE pattern.
void decodeKeyword(std::string& words) {
    ConvertAcentHexToDec(words);
    words = text::replaceAll(words, "+", " ");
}

// These links carry no page path, so ?M000000000?n=0 resolves against the current page. The final
// piece adds a spacer row and a result band four columns wide.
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

// Only 'preco' gets the four titles with unit and price. Any other choice gets two, even though
// rows are priced for every choice except 'grupo'.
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

// The columns a results row shows, found once per statement: a search may read
// every row of the table.
struct ResultColumns {
    // The fields are looked up once and read on each row as the recordset moves. unidade and preco
    // stay default when unpriced, since the group statement selects only codigo and material.
    explicit ResultColumns(const dao::Recordset& rows, bool priced)
        : codigo(rows.Fields("codigo")), material(rows.Fields("material")) {
        if (priced) {
            unidade = rows.Fields("unidade");
            preco = rows.Fields("preco");
        }
    }
    dao::Field codigo;
    dao::Field material;
    dao::Field unidade;
    dao::Field preco;
};

// The price is right-aligned here, while level 3 of the table page centres it.
void appendPriceRow(PageText& page, const ResultColumns& columns) {
    page.piece("<tr>   <td align='center' class='claro' bgcolor='#FFFFFF'>")
        .piece(fieldText(columns.codigo))
        .piece("</td>   <td class='claro' bgcolor='#FFFFFF'>")
        .piece(fieldText(columns.material))
        .piece("</td>   <td align='center' class='claro' bgcolor='#FFFFFF'>")
        .piece(fieldText(columns.unidade))
        .piece("</td>   <td align='right' class='claro' bgcolor='#FFFFFF'>")
        .piece(priceText(columns.preco.Value()))
        .piece("</td></tr>");
}

// The code without its trailing (and leading) zeros tells the group's level:
// up to 3 characters level 1, up to 5 level 2, up to 7 level 3; 0 for an item.
int groupLevel(std::string_view code) {
    // For example, M010200000 trims to M0102 (five characters, level 2) and M010000000 trims to
    // M01 (level 1). M010203040 keeps nine characters, so it is an item. An empty or all-zero code
    // counts as level 1.
    const std::size_t first = code.find_first_not_of('0');
    if (first == std::string_view::npos)
        return 1;
    const std::string_view part = code.substr(first, code.find_last_not_of('0') - first + 1);
    // Every row of the table may come here: plain ASCII codes are counted by their bytes.
    const bool ascii =
        std::all_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::size_t size = ascii ? part.size() : text::length(part);
    return size <= 3 ? 1 : size <= 5 ? 2 : size <= 7 ? 3 : 0;
}

// Writes a linked row for a group and nothing for an item. The link is relative to the current
// page and opens the group at its own level, in bold for level 1, bold italic for level 2 and
// plain for level 3.
void appendGroupRow(PageText& page, const ResultColumns& columns) {
    std::string code = fieldText(columns.codigo);
    const int level = groupLevel(code);
    if (level == 0)
        return;
    const char* target = level == 1 ? "?n=1'>" : level == 2 ? "?n=2'>" : "?n=3'>";
    const char* open = level == 1 ? "      <b>" : level == 2 ? "      <b><i>" : "      ";
    const char* close = level == 1 ? "</b>" : level == 2 ? "</i></b>" : "";
    // For M010000000 the result is href='?M010000000?n=1'; the target closes both the quote and
    // the tag.
    std::string anchor = "      <a class='claro' href='?" + quotedAttribute(code) + target;
    page.line("<tr>   <td align='center' bgcolor='#FFFFFF' class='claro'>" + anchor);
    page.line(open + code + close + "      </a>   </td>   <td colspan='3' bgcolor='#FFFFFF' class='claro'>" + anchor);
    page.piece(open + fieldText(columns.material) + close +
               "      </a>   </td></tr><tr>   <td colspan='4' bgcolor='#CCCCCC' height='1'>   </td></tr>");
}

} // namespace

std::string MaterialsSearch::SearchMT(const std::string& cCodeSearch, std::string& cDescSearch,
                                      const std::string& cSelectSearch) {
    std::string path = m_context.pagePath(kMaterialsFile);
    // Changes the caller's string: spaces become '*' wildcards, so 'cabo cobre' is later bound as
    // *cabo*cobre*.
    cDescSearch = text::replaceAll(cDescSearch, " ", "*");

    PageText page;
    appendTablePageShell(page, kMaterialsTitleLine);
    appendMaterialsForm(page, path);
    page.lines({"</table>", "<br>"});
    appendIndexAndBand(page);
    appendColumnTitles(page, cSelectSearch);

    const char* sql = nullptr;
    std::vector<com::Variant> params;
    // Code searches use the code as a prefix and exclude codes ending in 000; the keyword is
    // decoded only in branches that use it.
    if (!cCodeSearch.empty() && !cDescSearch.empty()) {
        decodeKeyword(cDescSearch);
        sql = "SELECT * FROM tabela_materiais WHERE codigo LIKE ? AND material LIKE ? AND codigo NOT LIKE '*000' "
              "ORDER BY codigo ASC";
        params = {cCodeSearch + "*", "*" + cDescSearch + "*"};
    } else if (!cCodeSearch.empty()) {
        sql = "SELECT * FROM tabela_materiais WHERE codigo LIKE ? AND codigo NOT LIKE '*000' ORDER BY codigo ASC";
        params = {cCodeSearch + "*"};
    } else if (!cDescSearch.empty()) {
        // In the group view group codes are not filtered out, since appendGroupRow itself skips
        // the items.
        decodeKeyword(cDescSearch);
        // The group links show the code and the text alone: read from the index of both when the
        // catalogue has it, without a visit to each row of the table.
        sql = cSelectSearch == "grupo"
                  ? "SELECT codigo, material FROM tabela_materiais WHERE material LIKE ? ORDER BY codigo ASC"
                  : "SELECT * FROM tabela_materiais WHERE material LIKE ? AND codigo NOT LIKE '*000' "
                    "ORDER BY codigo ASC";
        params = {"*" + cDescSearch + "*"};
    }

    if (sql) {
        dao::Recordset rows = m_context.catalog.query(sql, params);
        if (rows.Eof()) {
            appendNoItemsRow(page);
        } else {
            // This flag decides both the fields fetched and the row writer used for every row.
            const bool priced = cSelectSearch != "grupo";
            const ResultColumns columns(rows, priced);
            for (; !rows.Eof(); rows.MoveNext()) {
                if (priced)
                    appendPriceRow(page, columns);
                else
                    appendGroupRow(page, columns);
            }
        }
        rows.Close();
    } else {
        // Both fields empty: the handlers never ask for it; show that nothing matches.
        appendNoItemsRow(page);
    }
    // Closes the result table, then the body and the document.
    page.piece("</table></body>").line().line("</html>");
    writePageFile(path, page.str());
    return path;
}

} // namespace qelm::viewer
