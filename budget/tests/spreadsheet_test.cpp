// The .xlsx export opened by LibreOffice Calc: written without the program's
// results in the formula cells, it shows, once Calc has recalculated the formulas,
// the same item totals, direct cost, BDI and total as the program, texts that
// look like formulas as text, and the ABC sheet's shares.
#include <budget/budget.h>
#include <budget/export.h>

#include <gtest/gtest.h>

#include <testsupport/missingtool.h>
#include <testsupport/programrun.h>
#include <testsupport/tempdir.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace qelm::budget {
namespace {

// The cells of a CSV file Calc wrote with ';' and '"' (no cell here holds a line break).
std::vector<std::vector<std::string>> readCsv(const std::filesystem::path& file) {
    // Splits each line on ';' outside quotes. A quote toggles quoting, and two quotes inside a
    // quoted cell give one literal quote.
    std::ifstream in(file);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        // Starts with one empty cell, so an empty line yields one empty cell and a trailing ';'
        // yields a trailing empty cell.
        std::vector<std::string> cells(1);
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"')
                cells.back() += line[++i];
            else if (c == '"')
                quoted = !quoted;
            else if (c == ';' && !quoted)
                cells.emplace_back();
            else
                cells.back() += c;
        }
        rows.push_back(cells);
    }
    return rows;
}

// Rounds to the nearest cent instead of truncating, since a decimal such as 0.29 times 100 lands
// just below 29 in binary floating point.
Cents centsOf(const std::string& cell) {
    return static_cast<Cents>(std::llround(std::stod(cell) * 100));
}

// Group and subgroup names come from the first two and first four digits of the code, so items
// sharing those digits fall into the same group or subgroup.
Item item(const std::string& code, const std::string& description, Cents price, const std::string& quantity) {
    Item result;
    result.code = code;
    result.description = description;
    result.unit = "m²";
    result.group = "Grupo " + code.substr(0, 2);
    result.subgroup = "Subgrupo " + code.substr(0, 4);
    result.price = price;
    result.quantity = parseQuantity(quantity);
    return result;
}

TEST(BudgetSpreadsheet, CalcRecalculatesTheSameTotals) {
    if (!qelm::testing::programOnPath("soffice"))
        QELM_MISSING_TOOL("LibreOffice Calc (soffice)", "libreoffice-calc");
    qelm::testing::TempDir dir;
    Budget budget;
    budget.setName("Obra de teste");
    const Edition edition{"Catálogo", 2, "2026-07", ""};
    // Half cents that round up, thirds of a cent, large amounts, several groups and subgroups.
    budget.add(item("010101", "=HYPERLINK(\"http://exemplo\";\"clique\")", 535, "0,5"), edition);
    budget.add(item("010102", "+cmd|' /C calc'!A0", 10, "0,3333"), edition);
    budget.add(item("010201", "@SUM(1+1)", 123'456, "1.234,5678"), edition);
    budget.add(item("020101", "-2+3", 99'999'99, "12"), edition);
    budget.add(item("020301", "Escavação \"manual\"; até 1,5 m", 1, "0,5"), edition);
    budget.add(item("030101", "Item de preço zero", 0, "10"), edition);
    budget.setRate(parseRate("22,35"));
    const Totals totals = budget.totals();

    const std::filesystem::path xlsx = dir.path() / "orcamento.xlsx";
    // The bytes a server sends, assembled in memory; the same workbook writeXlsx() saves.
    const std::string bytes = xlsxBytes(budget, XlsxOptions{false});
    // An .xlsx file is a zip archive, and a zip archive begins with the bytes PK.
    ASSERT_EQ(bytes.substr(0, 2), "PK");
    std::ofstream(xlsx, std::ios::binary) << bytes;
    // Calc trusts the results an .xlsx file carries unless told to recalculate on load.
    std::filesystem::create_directories(dir.path() / "profile" / "user");
    // This profile lives in the temporary folder and is passed with -env:UserInstallation, so the
    // setting applies to this run alone.
    std::ofstream(dir.path() / "profile" / "user" / "registrymodifications.xcu")
        << R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)";
    const std::filesystem::path out = dir.path() / "csv";
    // timeout ends the conversion after 300 seconds, so a Calc that hangs gives a nonzero exit
    // code instead of blocking the test.
    const qelm::testing::ProgramRun run = qelm::testing::runProgram(
        "timeout", {"300", "soffice", "-env:UserInstallation=file://" + (dir.path() / "profile").string(), "--headless",
                    "--norestore", "--convert-to",
                    // ';', '"', UTF-8, raw values (not as shown), every sheet into a file of its own
                    "csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,false,false,false,-1", "--outdir",
                    out.string(), xlsx.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // With one file per sheet, each CSV is named after the workbook followed by the sheet's name.
    const auto sheet = readCsv(out / "orcamento-Orçamento.csv");
    const auto abc = readCsv(out / "orcamento-Curva ABC.csv");
    ASSERT_FALSE(sheet.empty()) << run.out << run.err;

    std::map<std::string, std::vector<std::string>> byCode;
    std::map<std::string, std::string> labelled;
    // Rows with fewer than 7 cells are skipped. Column 0 holds the code, column 1 the description
    // or label, and column 6 the total, so subtotal rows are found by their label text.
    for (const auto& row : sheet) {
        if (row.size() < 7)
            continue;
        byCode[row[0]] = row;
        labelled[row[1]] = row[6];
    }
    for (std::size_t i = 0; i < budget.items().size(); ++i) {
        const Item& it = budget.items()[i];
        ASSERT_TRUE(byCode.count(it.code)) << it.code;
        // writeCsv puts an apostrophe before such text, but here the cell Calc shows must equal
        // the description unchanged.
        EXPECT_EQ(byCode[it.code][1], it.description) << "a description is shown as the text it is";
        EXPECT_EQ(centsOf(byCode[it.code][6]), totals.itemTotals[i]) << it.code;
    }
    // Only 010101 and 010102 share subgroup 0101, so they are the first two items.
    EXPECT_EQ(centsOf(labelled["Subtotal 0101"]), totals.itemTotals[0] + totals.itemTotals[1]);
    EXPECT_EQ(centsOf(labelled["Subtotal do grupo 01"]), totals.groups[0].subtotal);
    EXPECT_EQ(centsOf(labelled["Subtotal do grupo 02"]), totals.groups[1].subtotal);
    EXPECT_EQ(centsOf(labelled["Custo direto"]), totals.direct);
    EXPECT_EQ(centsOf(labelled["BDI"]), totals.bdi);
    EXPECT_EQ(centsOf(labelled["Total com BDI"]), totals.total);
    EXPECT_NE(totals.total, 0);

    const std::vector<AbcRow> curve = budget.abcCurve();
    // The ABC sheet has one heading row, then the curve's rows in order. Column 0 holds the class
    // letter, column 1 the code and column 3 the item total, and column 5 of the last row is the
    // accumulated share.
    ASSERT_EQ(abc.size(), curve.size() + 1);
    for (std::size_t r = 0; r < curve.size(); ++r) {
        const auto& row = abc[r + 1];
        ASSERT_GE(row.size(), 6u);
        EXPECT_EQ(row[0], std::string(1, abcLetter(curve[r].abcClass)));
        EXPECT_EQ(row[1], budget.items()[curve[r].item].code);
        EXPECT_EQ(centsOf(row[3]), curve[r].total);
    }
    EXPECT_EQ(abc.back()[5], "100%");
}

TEST(BudgetSpreadsheet, CsvForASpreadsheetInPortuguese) {
    Budget budget;
    // 5,35 × 1.234,5 is 660.457,5 cents, which rounds half up to 6604,58. The 10 % BDI is 66.045,8
    // cents, which becomes 660,46, and the total is 7265,04.
    budget.add(item("010101", "=HYPERLINK(\"x\")", 535, "1.234,5"), Edition{});
    budget.setRate(parseRate("10"));
    std::ostringstream csv;
    writeCsv(budget, csv);
    // Numbers use a decimal comma with no thousands points. Texts are quoted with inner quotes
    // doubled, the formula-like description gets a leading apostrophe, and every row ends with
    // CRLF.
    const std::string expected = "\xEF\xBB\xBFgrupo;subgrupo;codigo;descricao;unidade;preco;edicao;quantidade;total\r\n"
                                 "\"Grupo 01\";\"Subgrupo 0101\";\"010101\";\"'=HYPERLINK(\"\"x\"\")\";\"m²\";5,35;"
                                 "\"edição não informada\";1234,5;6604,58\r\n"
                                 ";;;\"custo direto\";;;;;6604,58\r\n"
                                 ";;;\"BDI 10,00 %\";;;;;660,46\r\n"
                                 ";;;\"total com BDI\";;;;;7265,04\r\n";
    EXPECT_EQ(csv.str(), expected);
}

} // namespace
} // namespace qelm::budget
