/*
 * Renders the table rows of the materials hierarchy into a PageText, one layout for each level
 * from 0 to 3, each reading its recordset from the current row to the end. Levels 1 to 3 open with
 * links to the general index, then write header rows for the ancestor groups that their statement
 * returns first, then one row per child. Each link is built from the page path, a code and a level
 * number, pointing one level up or down. Level 3 item rows show unit and price instead of links.
 * Every layout leaves the recordset at its end.
 */
#include "materialslayouts.h"
#include "materialsform.h"

#include <viewer/catalog.h>
#include <viewer/htmlattribute.h>
#include <viewer/moneytext.h>
#include <viewer/text.h>

namespace qelm::viewer {

namespace {

// The address of a materials page for a code and a level, as the value of a quoted link attribute.
std::string link(const std::string& file, const std::string& code, double level) {
    // The path, code and level are joined unescaped, and the whole address is then escaped once
    // for a quoted href. For page path p, code M010000000 and level 1, the address before escaping
    // is p?M010000000?n=1.
    return quotedAttribute(file + "?" + code + "?n=" + text::integerText(level));
}

// The index links are written without quotes around the address.
constexpr const char* kIndexTarget = "?M000000000?n=0>";

// Two cells both linking to the root code at level 0; the closing '>' of each anchor tag comes
// from kIndexTarget, placed after the unquoted path. It differs from indexLinksLevels2And3 only in
// the leading spaces of some lines.
void indexLinksLevel1(PageText& table, const std::string& file) {
    table.lines({"<tr>", "   <td width='85' align='center' class='escuro' bgcolor='#000066'>"})
        .line("       <a class='escuro' href=" + unquotedAttribute(file) + kIndexTarget)
        .lines({"           <b>M000000000</b>", "       </a>", "   </td>", "   <td class='escuro' bgcolor='#000066'>"})
        .line("       <a class='escuro' href=" + unquotedAttribute(file) + kIndexTarget)
        .lines({"           <b>ÍNDICE GERAL</b>", "       </a>", "   </td>", "</tr>"});
}

void indexLinksLevels2And3(PageText& table, const std::string& file) {
    table.lines({"<tr>", "   <td width='85' align='center' class='escuro' bgcolor='#000066'>"})
        .line("      <a class='escuro' href=" + unquotedAttribute(file) + kIndexTarget)
        .lines({"      <b>M000000000</b>", "      </a>", "   </td>", "   <td class='escuro' bgcolor='#000066'>"})
        .line("       <a class='escuro' href=" + unquotedAttribute(file) + kIndexTarget)
        .lines({"       <b>ÍNDICE GERAL</b>", "       </a>", "   </td>", "</tr>"});
}

// A row of two empty dark cells with quoted class attributes; indent only sets the spaces in front
// of each &nbsp. Level 3 writes its own unquoted variant inline instead.
void quotedSpacerRow(PageText& table, const char* indent) {
    std::string blank = std::string(indent) + "&nbsp";
    table.lines(
        {"<tr>", "   <td class='escuro'>", blank, "   </td>", "   <td class='escuro'>", blank, "   </td>", "</tr>"});
}

} // namespace

// Lists every row of the statement under a fixed title row and the column titles, then a grey
// one-pixel rule under each entry.
void MaterialsLayouts::level0(PageText& table, dao::Recordset& rows, const std::string& file, double level) {
    table.lines({
        "<tr>",
        "    <td width='85' align='center' class='escuro' bgcolor='#000066'>",
        "        <b>M000000000</b>",
        "    </td>",
        "    <td class='escuro' bgcolor='#000066'>",
        "        <b>ÍNDICE GERAL</b>",
        "    </td>",
        "</tr>",
        "<tr>",
        "    <td bgcolor='#CCCCCC' class='claro' align='center'>",
        "        <b>Código</b>",
        "    </td>",
        "    <td bgcolor='#CCCCCC' class='claro'>",
        "        <b>Descrição</b>",
        "    </td>",
        "</tr>",
    });
    for (; !rows.Eof(); rows.MoveNext()) {
        std::string code = fieldText(rows, "codigo");
        // Both cells share this target, so with level 0 every entry links to that code's level 1
        // page.
        std::string target = link(file, code, level + 1);
        table.lines({"<tr>", "   <td align='center' bgcolor='#FFFFFF' class='claro'>"})
            .line("       <a class='claro' href='" + target + "'>" + code + "</a>")
            .lines({"   </td>", "   <td bgcolor='#FFFFFF' class='claro'>"})
            .line("       <a class='claro' href='" + target + "'>" + fieldText(rows, "material") + "</a>")
            .lines(
                {"   </td>", "</tr>", "<tr>", "   <td colspan='2' bgcolor='#CCCCCC' height='1'>", "   </td>", "</tr>"});
    }
}

void MaterialsLayouts::level1(PageText& table, dao::Recordset& rows, const std::string& file, double level) {
    // An empty result gives only the no-items row; the index links and headers are not written.
    if (rows.Eof()) {
        appendNoItemsRow(table);
        return;
    }
    indexLinksLevel1(table, file);
    quotedSpacerRow(table, "       ");
    // The first row is the group the page is about; its code and description fill the dark header
    // without moving the recordset.
    table.piece("<tr>")
        .piece("   <td align='center' class='escuro' bgcolor='#000099'>")
        .piece("      <b>" + fieldText(rows, "codigo") + "</b>")
        .piece("   </td>")
        .piece("   <td class='escuro' bgcolor='#000099'>")
        .piece("      <b>" + fieldText(rows, "material") + "</b>")
        .piece("   </td>")
        .piece("</tr>")
        .piece("<tr>")
        .piece("   <td bgcolor='#CCCCCC' class='claro' align='center'>")
        .piece("      <b>Código</b>")
        .piece("   </td>")
        .piece("   <td bgcolor='#CCCCCC' class='claro'>")
        .piece("      <b>Descrição</b>")
        .piece("   </td>")
        .piece("</tr>");
    // The loop starts on that same first row, so the group in the header is also listed as the
    // first linked entry, pointing to level 2.
    for (; !rows.Eof(); rows.MoveNext()) {
        std::string code = fieldText(rows, "codigo");
        std::string target = link(file, code, level + 1);
        // Each child takes three calls: two lines that each end in an anchor, then a piece that
        // closes the row and adds the grey rule.
        table.line("<tr>   <td align='center' bgcolor='#FFFFFF' class='claro'>      <a class='claro' href='" + target +
                   "'>" + code + "</a>");
        table.line("   </td>   <td bgcolor='#FFFFFF' class='claro'>      <a class='claro' href='" + target + "'>" +
                   fieldText(rows, "material") + "</a>");
        table.piece("   </td></tr><tr>   <td colspan='2' bgcolor='#CCCCCC' height='1'></td></tr>");
    }
}

// Expects the rows in the order the level 2 statement's ascending sort gives: first the level 1
// parent (M010000000 for M010200000), then the group itself, then its children.
void MaterialsLayouts::level2(PageText& table, dao::Recordset& rows, const std::string& file, double level) {
    if (rows.Eof()) {
        appendNoItemsRow(table);
        return;
    }
    indexLinksLevels2And3(table, file);
    // k counts rows from 1 and decides which of the three row kinds is written.
    for (int k = 1; !rows.Eof(); rows.MoveNext(), ++k) {
        std::string code = fieldText(rows, "codigo");
        std::string material = fieldText(rows, "material");
        if (k == 1) {
            // The parent row links back up to level 1 for its own code.
            std::string anchor = "      <a class='escuro' href='" + link(file, code, level - 1) + "'>";
            table.lines({"<tr>", "   <td align='center' class='escuro' bgcolor='#000099'>"})
                .line(anchor)
                .line("      <b>" + code + "</b>")
                .lines({"      </a>", "   </td>", "   <td class='escuro' bgcolor='#000099'>"})
                .line(anchor)
                .line("      <b>" + material + "</b>")
                .lines({"      </a>", "   </td>", "</tr>"});
            quotedSpacerRow(table, "      ");
        } else if (k == 2) {
            table.lines({"<tr>", "   <td align='center' class='escuro' bgcolor='#0059B3'>"})
                .line("      <b>" + code + "</b>")
                .lines({"   </td>", "   <td class='escuro' bgcolor='#0059B3'>"})
                .line("      <b>" + material + "</b>")
                .lines({"   </td>", "</tr>", "<tr>", "   <td bgcolor='#CCCCCC' class='claro' align='center'>",
                        "      <b>Código</b>", "   </td>", "   <td bgcolor='#CCCCCC' class='claro'>",
                        "      <b>Descrição</b>", "   </td>", "</tr>"});
        } else {
            // Child rows link down to level 3.
            std::string anchor = "      <a class='claro' href='" + link(file, code, level + 1) + "'>";
            table.lines({"<tr>", "   <td bgcolor='#FFFFFF' class='claro' align='center'>"})
                .line(anchor)
                .line("      " + code)
                .lines({"      </a>", "   </td>", "   <td bgcolor='#FFFFFF' class='claro'>"})
                .line(anchor)
                .line("      " + material)
                .lines({"      </a>", "   </td>", "</tr>", "<tr>", "   <td colspan='2' bgcolor='#CCCCCC' height='1'>",
                        "   </td>", "</tr>"});
        }
    }
}

// Follows the level 3 statement's order: the level 1 and level 2 ancestors, then the level 3 group
// itself, then its items. Its attributes are written without quotes, unlike the other levels.
void MaterialsLayouts::level3(PageText& table, dao::Recordset& rows, const std::string& file, double level) {
    if (rows.Eof()) {
        appendNoItemsRow(table);
        return;
    }
    indexLinksLevels2And3(table, file);
    for (int k = 1; !rows.Eof(); rows.MoveNext(), ++k) {
        std::string code = fieldText(rows, "codigo");
        std::string material = fieldText(rows, "material");
        if (k <= 2) {
            // The first ancestor is darker blue and links to level 3 - 2 = 1; the second is
            // lighter and links to level 3 - 1 = 2.
            const char* colour = k == 1 ? "#000099" : "#0059B3";
            std::string anchor = "      <a class='escuro' href='" + link(file, code, level - (k == 1 ? 2 : 1)) + "'>";
            table.line("<tr>")
                .line(std::string("   <td align=center class=escuro bgcolor=") + colour + ">")
                .line(anchor);
            if (k == 1)
                table.line();
            table.line("      <b>" + code + "</b>")
                .lines({"      </a>", "   </td>"})
                .line(std::string("   <td class=escuro bgcolor=") + colour + " colspan=3>")
                .line(anchor)
                .line("      <b>" + material + "</b>")
                .lines({"      </a>", "   </td>", "</tr>"});
            // A spacer row follows the second ancestor, before the current group's header.
            if (k == 2)
                table.lines({"<tr>", "   <td class=escuro>", "      &nbsp", "   </td>", "   <td class=escuro>",
                             "      &nbsp", "   </td>", "</tr>"});
        } else if (k == 3) {
            // The third row is the page's own group, shown without links and followed by four
            // column titles.
            table.lines({"<tr>", "   <td align=center class=escuro bgcolor=#0066CC>"})
                .line("      <b>" + code + "</b>")
                .lines({"   </td>", "   <td colspan=3 class=escuro bgcolor=#0066CC>"})
                .line("      <b>" + material + "</b>")
                .lines({"   </td>", "</tr>", "<tr>", "   <td align=center class=claro bgcolor=#CCCCCC>",
                        "      <b>Código</b>", "   </td>", "   <td class=claro bgcolor=#CCCCCC>",
                        "      <b>Descrição</b>", "   </td>", "   <td align=center class=claro bgcolor=#CCCCCC>",
                        "      <b>Unidade</b>", "   </td>", "   <td nowrap align=center class=claro bgcolor=#CCCCCC>",
                        "      <b>Preço Unid. (R$)</b>", "   </td>", "</tr>"});
        } else {
            // Item rows carry no links; the price cell goes through priceText, so a null or empty
            // price leaves the cell blank.
            table.piece("<tr>   <td align=center class=claro bgcolor=#FFFFFF>")
                .piece(code)
                .piece("</td>   <td class=claro bgcolor=#FFFFFF>")
                .piece(material)
                .piece("</td>   <td align=center class=claro bgcolor=#FFFFFF>")
                .piece(fieldText(rows, "unidade"))
                .piece("</td>   <td align=center class=claro bgcolor=#FFFFFF>")
                .piece(priceText(fieldValue(rows, "preco")))
                .piece("</td></tr>");
        }
    }
}

} // namespace qelm::viewer
