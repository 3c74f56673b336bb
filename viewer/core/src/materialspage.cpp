/*
 * Builds the materials table page for one code and level and writes it to the materials page path.
 * The level picks a statement on tabela_materiais, and its rows go to the matching layout. The
 * resulting table is placed after the shared shell and search form.
 */
#include "materialsform.h"
#include "materialslayouts.h"

#include <viewer/catalog.h>
#include <viewer/materialspage.h>
#include <viewer/pagefile.h>
#include <viewer/pagetext.h>
#include <viewer/text.h>

#include <optional>
#include <vector>

namespace qelm::viewer {

namespace {

// A statement text plus the values bound to its ? marks, in order.
struct Statement {
    const char* sql = nullptr;
    std::vector<com::Variant> params;
};

// The statement of a level; none for a level outside 0 to 3.
std::optional<Statement> levelStatement(double level, const std::string& codigo) {
    // The code's prefixes for its level 1, 2 and 3 groups; for M010203000 they are M01, M0102 and
    // M010203.
    std::string l1 = text::left(codigo, 3);
    std::string l2 = text::left(codigo, 5);
    std::string l3 = text::left(codigo, 7);
    if (level == 0)
        return Statement{"SELECT * FROM tabela_materiais WHERE codigo LIKE 'M*0000000' ORDER BY codigo ASC", {}};
    if (level == 1)
        return Statement{"SELECT * FROM tabela_materiais WHERE codigo LIKE ? ORDER BY codigo ASC", {l1 + "**00000"}};
    // For M010200000 the params are M0102**000 and M010000000, so the level 1 parent comes back
    // with the group.
    if (level == 2)
        return Statement{"SELECT * FROM tabela_materiais WHERE codigo LIKE ? OR codigo=? ORDER BY codigo ASC",
                         {l2 + "**000", l1 + "0000000"}};
    if (level == 3)
        return Statement{
            "SELECT * FROM tabela_materiais WHERE codigo LIKE ? OR codigo=? OR codigo=? ORDER BY codigo ASC",
            {l3 + "**", l2 + "00000", l1 + "0000000"}};
    return std::nullopt;
}

} // namespace

std::string MaterialsPage::ImprimeMT(const std::string& codigo, const std::string& Nivel,
                                     const std::string& cFileHmtl) {
    // The number picks the statement and the link levels, but the layout is chosen by Nivel's
    // exact text. A text whose number is 0 to 3 but is not that digit runs the statement and
    // writes no rows.
    double level = text::numericValue(Nivel);
    PageText table;
    table.line().line("<table border='0' cellspacing='0' cellpadding='4' width='100%'>");

    std::optional<Statement> statement = levelStatement(level, codigo);
    if (!statement) {
        // No level of the hierarchy: say there is nothing rather than ask the engine for nothing.
        appendNoItemsRow(table);
    } else {
        dao::Recordset rows = m_context.catalog.query(statement->sql, statement->params);
        if (Nivel == "0")
            MaterialsLayouts::level0(table, rows, cFileHmtl, level);
        else if (Nivel == "1")
            MaterialsLayouts::level1(table, rows, cFileHmtl, level);
        else if (Nivel == "2")
            MaterialsLayouts::level2(table, rows, cFileHmtl, level);
        else if (Nivel == "3")
            MaterialsLayouts::level3(table, rows, cFileHmtl, level);
        rows.Close();
    }
    table.piece("</table>");
    return table.take();
}

std::string MaterialsPage::CreateQueryAndShowTM(const std::string& codigo, const std::string& Nivel) {
    // The same path is the form's action, the prefix of every table link and the file written.
    std::string path = m_context.pagePath(kMaterialsFile);
    PageText page;
    appendTablePageShell(page, kMaterialsTitleLine);
    appendMaterialsForm(page, path);
    // Closes the shell's table so the results table starts after it.
    page.lines({"</table>", "<br>"});
    page.piece(ImprimeMT(codigo, Nivel, path));
    page.lines({"</body>", "</html>"});
    writePageFile(path, page.str());
    return path;
}

} // namespace qelm::viewer
