// A real spreadsheet on both sides of qelmcat: LibreOffice Calc in Portuguese
// saves a price list as CSV (';', Windows-1252, decimal comma, thousands
// points) and qelmcat imports it; qelmcat exports --planilha and Calc opens the
// prices as numbers and the codes as text.
#include "testsupport.h"

#include <qelmcat/catalogue.h>

#include <gtest/gtest.h>

#include <testsupport/missingtool.h>
#include <testsupport/programrun.h>

#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace qelm::qelmcat {
namespace {

using qelm::testing::ProgramRun;
using test::queryRows;
using test::readFile;
using test::writeFile;

// A price list as a spreadsheet holds it: codes as text, prices as numbers
// shown with two decimals and thousands points in Brazilian Portuguese.
constexpr const char* kPriceSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:styles>
  <style:default-style style:family="table-cell"><style:text-properties fo:language="pt" fo:country="BR"/></style:default-style>
  <number:number-style style:name="reais" number:language="pt" number:country="BR">
   <number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/>
  </number:number-style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="preco" style:family="table-cell" style:data-style-name="reais"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet><table:table table:name="Precos">
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>codigo</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>servicos</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>unidade</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>preco</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>010101</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Demolição de alvenaria; “manual”</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>m³</text:p></table:table-cell>
   <table:table-cell table:style-name="preco" office:value-type="float" office:value="45.2"><text:p>45,20</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>010102</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Caixa d'água 1.000 L</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>un</text:p></table:table-cell>
   <table:table-cell table:style-name="preco" office:value-type="float" office:value="1234.5"><text:p>1.234,50</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>010103</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Tapume</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>m²</text:p></table:table-cell>
   <table:table-cell table:style-name="preco" office:value-type="float" office:value="-12.5"><text:p>-12,50</text:p></table:table-cell>
  </table:table-row>
 </table:table></office:spreadsheet></office:body>
</office:document>
)";

// The CSV filter's options: separator, quote, character set, first line, column
// formats, language (1046: Portuguese of Brazil), quoted cells as text (import) or
// quote all text (export), special numbers, cells saved as shown.
constexpr const char* kSaveAsPortugueseCsv = "csv:Text - txt - csv (StarCalc):59,34,ANSI,1,,1046,false,true,true";
// Passed through --infilter when Calc opens the exported planilha. 59 and 34 are the ASCII codes
// of ';' and '"', the same separator and quote as the save options.
constexpr const char* kOpenPortugueseCsv = "Text - txt - csv (StarCalc):59,34,76,1,,1046,true";

// SetUp hands the case to QELM_MISSING_TOOL when soffice is not on the PATH. Each test gets its
// own root and temporary folder, and its conversions are counted in m_runs.
class QelmcatSpreadsheet : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qelm::testing::programOnPath("soffice"))
            QELM_MISSING_TOOL("LibreOffice (soffice)", "libreoffice-calc");
    }

    // Runs LibreOffice headless with a profile of its own (others may run it at the same time),
    // bounded in time; returns the converted file.
    std::filesystem::path convert(const std::filesystem::path& input, const std::vector<std::string>& options,
                                  const std::string& extension) {
        // Each call writes into a fresh folder, out0, out1 and so on, so a second conversion in
        // the same test never finds the first one's file under the same name.
        const std::filesystem::path out = m_dir.path() / ("out" + std::to_string(m_runs++));
        // timeout ends soffice after 300 seconds. The UserInstallation profile lives in the test's
        // own folder, so runs at the same time do not share a profile.
        std::vector<std::string> args = {"300", "soffice",
                                         "-env:UserInstallation=file://" + (m_dir.path() / "profile").string(),
                                         "--headless", "--norestore"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"--outdir", out.string(), input.string()});
        const ProgramRun run = qelm::testing::runProgram("timeout", args);
        // These are EXPECT checks, so a failed run still returns the path and the caller goes on
        // to read a file that may not exist.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The result is named after the input's stem; for example, precos.fods converted to csv
        // becomes out0/precos.csv.
        const std::filesystem::path converted = out / (input.stem().string() + "." + extension);
        EXPECT_TRUE(std::filesystem::exists(converted)) << run.out << run.err;
        return converted;
    }

    test::ScopedRoot m_root;
    test::TempDir m_dir;
    int m_runs = 0;
};

// The sheet is written as flat ODS XML. Calc saves it with ';', so the service text that holds a
// ';' has to reach the CSV quoted to stay one cell.
TEST_F(QelmcatSpreadsheet, CsvSavedByCalcInPortugueseImports) {
    const std::filesystem::path sheet = m_dir.path() / "precos.fods";
    writeFile(sheet, kPriceSheet);
    const std::filesystem::path csv = convert(sheet, {"--convert-to", kSaveAsPortugueseCsv}, "csv");
    const std::string bytes = readFile(csv);
    // What Calc wrote is the Portuguese form, in Windows-1252.
    EXPECT_NE(bytes.find("codigo;servicos;unidade;preco"), std::string::npos) << bytes;
    // The saved-as-shown option keeps the display form, so 1234.5 appears with its thousands point
    // and decimal comma as 1.234,50.
    EXPECT_NE(bytes.find(";45,20"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(";1.234,50"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("Demoli\xE7\xE3o"), std::string::npos) << bytes;

    const std::filesystem::path db = m_dir.path() / "dbqelmcd.swd";
    createCatalogue(db);
    // Three data rows are imported; the header line is not counted.
    EXPECT_EQ(importCsv(db, "tabela_precos", csv), 3u);
    // queryRows joins the columns with '|'. The prices come back as 45.2, 1234.5 and -12.5, so the
    // import turned the decimal comma, the thousands point and the minus sign into plain numbers.
    EXPECT_EQ(queryRows(db, "SELECT codigo, servicos, unidade, preco FROM tabela_precos ORDER BY codigo"),
              (std::vector<std::string>{"010101|Demolição de alvenaria; “manual”|m³|45.2",
                                        "010102|Caixa d'água 1.000 L|un|1234.5", "010103|Tapume|m²|-12.5"}));
}

TEST_F(QelmcatSpreadsheet, PlanilhaExportOpensInCalcWithNumbersAndTextCodes) {
    const std::filesystem::path db = m_dir.path() / "dbqelmcd.swd";
    createCatalogue(db);
    const std::filesystem::path input = m_dir.path() / "in.csv";
    // This input uses ',' and a decimal point, unlike the Calc file above, and quotes the text
    // that holds a ';'.
    writeFile(input, "codigo,servicos,unidade,preco\n010101,\"Demolição; manual\",m³,45.2\n010102,Caixa,un,1234.5\n");
    importCsv(db, "tabela_precos", input);
    std::ostringstream out;
    // The Planilha form is written to a stream and saved to a file, because soffice converts only
    // files.
    exportCsv(db, "tabela_precos", out, CsvForm::Planilha);
    const std::filesystem::path planilha = m_dir.path() / "planilha.csv";
    writeFile(planilha, out.str());

    // Converting to fods gives XML in which each cell's value type can be searched.
    const std::string sheet =
        readFile(convert(planilha, {"--infilter=" + std::string(kOpenPortugueseCsv), "--convert-to", "fods"}, "fods"));
    // A price that Calc reads as float shows that the exported form carries numbers it can parse.
    EXPECT_NE(sheet.find("office:value-type=\"float\" office:value=\"45.2\""), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("office:value-type=\"float\" office:value=\"1234.5\""), std::string::npos) << sheet;
    // Read as a number, this code would lose its leading 0 and become 10101.
    EXPECT_NE(sheet.find("<text:p>010101</text:p>"), std::string::npos) << "the code stays text";
    // The ';' inside the text did not split the cell, so the export quoted it.
    EXPECT_NE(sheet.find("<text:p>Demolição; manual</text:p>"), std::string::npos);
}

} // namespace
} // namespace qelm::qelmcat
