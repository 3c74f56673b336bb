// CSV files as spreadsheets write them: ',' or ';' between cells, UTF-8 with or
// without byte order mark or Windows-1252, decimal commas and thousands points;
// and the spreadsheet form of an export read back by the import.
#include "testsupport.h"

#include <qelmcat/catalogue.h>
#include <qelmcat/csvnumber.h>
#include <qelmcat/error.h>
#include <qelmcat/schema.h>

#include <gtest/gtest.h>

#include <sstream>

namespace qelm::qelmcat {
namespace {

using test::queryRows;
using test::writeFile;

// freshCatalogue and csv share one counter, so every file in a test gets its own name: cat0.swd,
// in1.csv, cat2.swd and so on.
class QelmcatCsvDialect : public ::testing::Test {
protected:
    std::filesystem::path freshCatalogue() {
        const std::filesystem::path file = m_dir.path() / ("cat" + std::to_string(m_count++) + ".swd");
        createCatalogue(file);
        return file;
    }

    std::filesystem::path csv(const std::string& bytes) {
        const std::filesystem::path path = m_dir.path() / ("in" + std::to_string(m_count++) + ".csv");
        writeFile(path, bytes);
        return path;
    }

    // Captures exportCsv output in a string; the plain form is the default, so callers name
    // CsvForm::Planilha only when they want the spreadsheet form.
    static std::string exported(const std::filesystem::path& catalogue, std::string_view table,
                                CsvForm form = CsvForm::Plain) {
        std::ostringstream out;
        exportCsv(catalogue, table, out, form);
        return out.str();
    }

    test::ScopedRoot m_root;
    test::TempDir m_dir;
    int m_count = 0;
};

// rows holds the two columns joined with "|", as queryRows returns them. A whole price shows as
// "7.0" and an empty one as "<null>".
struct DialectCase {
    const char* why;
    std::string csv;               // a file of tabela_precos
    std::vector<std::string> rows; // servicos|preco, in file order
};

// Every case is a whole tabela_precos file. "1.234,50" is a thousands point plus a decimal comma,
// giving 1234.5, while a lone "1.234" depends on the file. Alone, it is thousands in a semicolon
// file and a decimal in a comma file. Beside other values, the column's decimal mark settles it. A
// leading 0, as in "0.125", always means a decimal point.
const std::vector<DialectCase> kDialects = {
    {"commas, UTF-8, decimal point", "codigo,servicos,preco\n010101,Demolição,45.20\n", {"Demolição|45.2"}},
    {"semicolons, decimal comma", "codigo;servicos;preco\n010101;Demolição;45,20\n", {"Demolição|45.2"}},
    {"UTF-8 with byte order mark, CR LF, thousands",
     "\xEF\xBB\xBF"
     "codigo;servicos;preco\r\n010101;Demolição;1.234,50\r\n",
     {"Demolição|1234.5"}},
    {"Windows-1252 as a spreadsheet in Portuguese saves it",
     "codigo;servicos;preco\r\n010101;Demoli\xE7\xE3o de alvenaria \x96 m\xB3;45,20\r\n010102;\x93"
     "Tapume\x94 \x80;1.234,50\r\n",
     {"Demolição de alvenaria – m³|45.2", "“Tapume” €|1234.5"}},
    {"a decimal comma quoted in a comma file",
     "codigo,servicos,preco\n010101,\"Tubo 1,5 m\",\"45,20\"\n",
     {"Tubo 1,5 m|45.2"}},
    {"a comma in a text cell of a semicolon file", "codigo;servicos;preco\n010101;Tubo 1,5 m;3\n", {"Tubo 1,5 m|3.0"}},
    {"millions, negative, exponent, whole",
     "codigo;servicos;preco\n1;a;1.234.567,89\n2;b;-12,50\n3;c;1,5E+03\n4;d;7\n5;e;1.234.567\n6;f;0,5\n",
     {"a|1234567.89", "b|-12.5", "c|1500.0", "d|7.0", "e|1234567.0", "f|0.5"}},
    {"empty price is Null", "codigo;servicos;preco\n1;a;\n", {"a|<null>"}},
    // One point before three digits: thousands or a decimal point, as the rest of the column writes.
    {"1.234 in a semicolon file: thousands", "codigo;servicos;preco\n1;a;1.234\n", {"a|1234.0"}},
    {"1.234 in a comma file: decimal point", "codigo,servicos,preco\n1,a,1.234\n", {"a|1.234"}},
    {"1.234 beside decimal points in a semicolon file",
     "codigo;servicos;preco\n1;a;1.234\n2;b;45.20\n",
     {"a|1.234", "b|45.2"}},
    {"1.234 beside decimal commas in a comma file",
     "codigo,servicos,preco\n1,a,1.234\n2,b,\"45,20\"\n",
     {"a|1234.0", "b|45.2"}},
    {"1.234 beside thousands points", "codigo,servicos,preco\n1,a,1.234\n2,b,1.000.000\n", {"a|1234.0", "b|1000000.0"}},
    {"0.125 is a decimal point: thousands never start with 0", "codigo;servicos;preco\n1;a;0.125\n", {"a|0.125"}},
};

// Each case gets a fresh catalogue, and importCsv must return the number of data rows. ORDER BY
// rowid puts rows back in file order.
TEST_F(QelmcatCsvDialect, ImportReadsWhatSpreadsheetsWrite) {
    for (const DialectCase& c : kDialects) {
        SCOPED_TRACE(c.why);
        const std::filesystem::path db = freshCatalogue();
        EXPECT_EQ(importCsv(db, "tabela_precos", csv(c.csv)), c.rows.size());
        EXPECT_EQ(queryRows(db, "SELECT servicos, preco FROM tabela_precos ORDER BY rowid"), c.rows);
    }
}

// Whole-number columns in a semicolon file read "1.234" as 1234 and "2.000.001" as 2000001.
TEST_F(QelmcatCsvDialect, WholeNumberColumnsTakeThousandsPoints) {
    const std::filesystem::path db = freshCatalogue();
    importCsv(db, "subdiretorios", csv("ID;ID_DIR;codigo;materiais\r\n1.234;2.000.001;010100;1\r\n"));
    EXPECT_EQ(queryRows(db, "SELECT ID, ID_DIR, materiais FROM subdiretorios"),
              std::vector<std::string>{"1234|2000001|1"});
}

// Every piece of message must appear in the error text, which is in Portuguese.
struct RefusedCase {
    const char* why;
    std::string table;
    std::string csv;
    std::vector<std::string> message; // pieces the message holds
};

// Several cases put a valid row before the bad one, with the failure on the third or fourth line
// of the file. So a refusal must also undo rows that were read without trouble.
const std::vector<RefusedCase> kRefused = {
    {"a broken price in a semicolon file",
     "tabela_precos",
     "codigo;preco\r\n010101;45,20\r\n010102;4x5\r\n",
     {"linha 3: a coluna preco precisa de um número", "\"4x5\""}},
    {"thousands commas", "tabela_precos", "codigo;preco\n1;1,234.50\n", {"linha 2: a coluna preco", "\"1,234.50\""}},
    {"a thousands group that is not three digits",
     "tabela_precos",
     "codigo;preco\n1;1.23,50\n",
     {"linha 2: a coluna preco", "\"1.23,50\""}},
    {"a lone comma", "tabela_precos", "codigo;preco\n1;,50\n", {"linha 2: a coluna preco"}},
    {"1.234 in a column of decimal commas and decimal points",
     "tabela_precos",
     "codigo;preco\n1;45,20\n2;45.20\n3;1.234\n",
     {"linha 4: a coluna preco", "com vírgula decimal e com ponto decimal", "1234 ou 1.234"}},
    {"a decimal comma in a whole number column",
     "subdiretorios",
     "ID;codigo\n2,5;010100\n",
     {"linha 2: a coluna ID precisa de um número inteiro", "\"2,5\""}},
    {"1.234 as a key in a comma file",
     "subdiretorios",
     "ID,codigo\n1.234,010100\n",
     {"linha 2: a coluna ID precisa de um número inteiro"}},
    {"both separators in the header",
     "diretorios",
     "codigo;descricao,ID\n01;x,1\n",
     {"linha 1: a linha de cabeçalho tem"}},
    {"a byte order mark on text that is not UTF-8",
     "diretorios",
     "\xEF\xBB\xBF"
     "codigo,descricao\n01,a\n02,Funda\xE7\xE3o\n",
     {"linha 3:", "marca de ordem de bytes", "0xE7"}},
    {"UTF-8 accents beside a Windows-1252 byte",
     "diretorios",
     "codigo;descricao\n01;Fundação\n02;Funda\xE7\xE3o\n",
     {"linha 3: o byte 0xE7 não é UTF-8", "numa só codificação"}},
    {"a byte Windows-1252 leaves undefined",
     "diretorios",
     "codigo;descricao\n01;Funda\xE7\xE3o\n02;\x9D\n",
     {"linha 3: o byte 0x9D não é texto UTF-8 nem Windows-1252"}},
};

// Each case starts from a catalogue with one diretorios row and snapshots the plain export of
// every table in kTableNames. The import must throw CatalogueError with each piece and "nada foi
// importado", and every table must export as before. Reaching ADD_FAILURE means the file was
// accepted.
TEST_F(QelmcatCsvDialect, AValueItCannotReadStopsTheImportAndNothingIsImported) {
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.why);
        const std::filesystem::path db = freshCatalogue();
        // The seed row makes diretorios non-empty, so a refused import that cleared the table
        // would show up in the comparison.
        importCsv(db, "diretorios", csv("ID,codigo,descricao\n9,09,Antes\n"));
        std::vector<std::string> before;
        for (std::string_view table : kTableNames)
            before.push_back(exported(db, table));
        try {
            importCsv(db, c.table, csv(c.csv));
            ADD_FAILURE() << "imported";
        } catch (const CatalogueError& error) {
            const std::string message = error.what();
            for (const std::string& piece : c.message)
                EXPECT_NE(message.find(piece), std::string::npos) << message;
            EXPECT_NE(message.find("nada foi importado"), std::string::npos) << message;
        }
        for (std::size_t t = 0; t < kTableNames.size(); ++t)
            EXPECT_EQ(exported(db, kTableNames[t]), before[t]);
    }
}

TEST_F(QelmcatCsvDialect, PlanilhaExportIsTheSpreadsheetForm) {
    const std::filesystem::path db = freshCatalogue();
    importCsv(db, "tabela_precos",
              csv("codigo,servicos,unidade,preco\n010101,\"Tubo; \"\"PVC\"\"\",m,1234.5\n010102,,un,\n"));
    // Text cells are always quoted, even an empty servicos written as "". An empty price stays an
    // empty unquoted cell, so text and missing numbers stay apart. The semicolon and the doubled
    // quotes survive inside the quotes.
    EXPECT_EQ(exported(db, "tabela_precos", CsvForm::Planilha), "\xEF\xBB\xBF"
                                                                "codigo;servicos;unidade;preco\r\n"
                                                                "\"010101\";\"Tubo; \"\"PVC\"\"\";\"m\";1234,5\r\n"
                                                                "\"010102\";\"\";\"un\";\r\n");
    // The plain form stays as it was.
    EXPECT_EQ(exported(db, "tabela_precos"),
              "codigo,servicos,unidade,preco\n010101,\"Tubo; \"\"PVC\"\"\",m,1234.5\n010102,,un,\n");
}

// Every table, with awkward text and numbers, through the spreadsheet form and back.
TEST_F(QelmcatCsvDialect, PlanilhaExportReadsBackAsTheSameTable) {
    // The values cover a quoted semicolon and newline, and text that looks like a number
    // ("1.234,50"). The numbers need their full precision (0.30000000000000004,
    // 1.7976931348623157e308), an exponent (1e21), a negative sign and no value. The round trip
    // below passes only if each is written in the spreadsheet form and read back unchanged.
    const std::filesystem::path db = freshCatalogue();
    importCsv(db, "tabela_materiais",
              csv("codigo,material,unidade,preco\n"
                  "M010101001,\"Cimento; saco \"\"CP II\"\"\nsegunda linha\",saco 50 kg,37.63\n"
                  "M010101002,\"1.234,50\",,1234.5\n"
                  "M010101003,Areia,m³,0.30000000000000004\n"
                  "M010101004,Brita,,1e21\n"
                  "M010101005,Pedra,,-2.5\n"
                  "M010101006,Cal,,1.7976931348623157e308\n"
                  "M010101007,Sem preço,,\n"
                  "M010101008,Mil,,1000\n"));
    // ID 1234 in the spreadsheet form must read back as the whole number 1234.
    importCsv(db, "subdiretorios", csv("ID,ID_DIR,codigo,descricao,materiais\n1234,1,010100,Demolições,1\n"));
    const std::filesystem::path copy = freshCatalogue();
    for (std::string_view table : {"tabela_materiais", "subdiretorios"}) {
        SCOPED_TRACE(std::string(table));
        // Each table's spreadsheet export is imported into a second fresh catalogue. Both
        // catalogues must then give the same plain export.
        importCsv(copy, table, csv(exported(db, table, CsvForm::Planilha)));
        EXPECT_EQ(exported(copy, table), exported(db, table));
    }
}

} // namespace
} // namespace qelm::qelmcat
