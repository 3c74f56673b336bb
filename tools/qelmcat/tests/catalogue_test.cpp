// The catalogue file: creation, CSV import and export.
#include "testsupport.h"

#include <qelmcat/catalogue.h>
#include <qelmcat/error.h>
#include <qelmcat/schema.h>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <sstream>

namespace qelm::qelmcat {
namespace {

using test::queryCount;
using test::queryRows;
using test::readFile;
using test::writeFile;

// Each test works in its own temporary folder. created makes a catalogue file there, and csv
// writes each given text to a fresh numbered file, in0.csv first.
class QelmcatCatalogue : public ::testing::Test {
protected:
    std::filesystem::path file(const std::string& name) const { return m_dir.path() / name; }

    std::filesystem::path created(const std::string& name) {
        createCatalogue(file(name));
        return file(name);
    }

    std::filesystem::path csv(const std::string& content) {
        std::filesystem::path path = file("in" + std::to_string(m_csvCount++) + ".csv");
        writeFile(path, content);
        return path;
    }

    // Runs an export into a string, so whole tables can be compared as text.
    static std::string exported(const std::filesystem::path& catalogue, std::string_view table) {
        std::ostringstream out;
        exportCsv(catalogue, table, out);
        return out.str();
    }

    test::ScopedRoot m_root;
    test::TempDir m_dir;
    int m_csvCount = 0;
};

TEST_F(QelmcatCatalogue, NewCatalogueHasTheFiveEmptyTablesWithIndexes) {
    auto db = created("dbqelmcd.swd");
    const std::vector<std::string> headers = {
        "ID,codigo,descricao\n",
        "ID,ID_DIR,codigo,descricao,materiais\n",
        "ID,ID_SUB,codigo,descricao,nome,caminho,tipo\n",
        "codigo,servicos,unidade,preco\n",
        "codigo,material,unidade,preco\n",
    };
    // headers must follow the order of kTableNames, since both are walked by the same index. Each
    // export of a new table is its header line alone.
    for (std::size_t t = 0; t < kTableNames.size(); ++t)
        EXPECT_EQ(exported(db, kTableNames[t]), headers[t]) << kTableNames[t];
    // Every code and every join key is indexed.
    EXPECT_EQ(queryRows(db, "SELECT m.name || '.' || i.name FROM sqlite_master m, pragma_index_info(m.name) i "
                            "WHERE m.type = 'index' ORDER BY 1"),
              (std::vector<std::string>{"arquivos_codigo.codigo", "arquivos_id_sub.ID_SUB", "diretorios_codigo.codigo",
                                        "subdiretorios_codigo.codigo", "subdiretorios_id_dir.ID_DIR",
                                        "tabela_materiais_codigo.codigo", "tabela_precos_codigo.codigo"}));
    // Text columns compare without regard to case, as the viewer's statements expect; so do their indexes.
    importCsv(db, "diretorios", csv("codigo,descricao\nmp,Manual de Procedimentos\n"));
    // The row was imported in lower case, so this count of 1 shows that = ignores case on both
    // columns.
    EXPECT_EQ(queryCount(db, "SELECT count(*) FROM diretorios WHERE codigo = 'MP' AND descricao = 'MANUAL DE "
                             "PROCEDIMENTOS'"),
              1);
    // DISTINCT over every index key named codigo leaves a single collation, so each of those
    // indexes uses NOCASE.
    EXPECT_EQ(queryRows(db, "SELECT DISTINCT i.coll FROM sqlite_master m, pragma_index_xinfo(m.name) i "
                            "WHERE m.type = 'index' AND i.key AND i.name = 'codigo'"),
              std::vector<std::string>{"NOCASE"});
}

TEST_F(QelmcatCatalogue, CreateRefusesAnExistingFile) {
    writeFile(file("old.swd"), "keep me");
    try {
        createCatalogue(file("old.swd"));
        FAIL() << "overwrote";
    } catch (const CatalogueError& error) {
        EXPECT_NE(std::string(error.what()).find("already exists"), std::string::npos);
    }
    // The refusal must leave the old content as it was.
    EXPECT_EQ(readFile(file("old.swd")), "keep me");
}

TEST_F(QelmcatCatalogue, ImportThenExportRoundTripsExactly) {
    auto db = created("a.swd");
    // Columns in another order and case; CRLF records; accents, quotes, commas and line breaks in cells.
    std::string input = "Preco,CODIGO,servicos,unidade\r\n"
                        "12.5,010101,\"Demolição de alvenaria, \"\"manual\"\"\",m³\r\n"
                        ",010102,\"Linha 1\nLinha 2\r\nLinha 3\",\r\n"
                        "0,010103,Caixa d'água 1.000 L,un\r\n"
                        "1234567.891,010104,  espaços  ,saco 50 kg\r\n"
                        "0.1,010105,,m²\r\n";
    // The table name is matched without regard to case, and the count of 5 leaves out the header.
    EXPECT_EQ(importCsv(db, "TABELA_PRECOS", csv(input)), 5u);
    std::string first = exported(db, "tabela_precos");
    // The export puts columns in the table's order and ends records with LF. It doubles quotes
    // inside quoted cells and keeps a CRLF inside a cell, and spaces around text, as they were.
    EXPECT_EQ(first, "codigo,servicos,unidade,preco\n"
                     "010101,\"Demolição de alvenaria, \"\"manual\"\"\",m³,12.5\n"
                     "010102,\"Linha 1\nLinha 2\r\nLinha 3\",,\n"
                     "010103,Caixa d'água 1.000 L,un,0\n"
                     "010104,  espaços  ,saco 50 kg,1234567.891\n"
                     "010105,,m²,0.1\n");
    // An empty price cell is Null; an empty text cell is the empty text.
    EXPECT_EQ(queryRows(db, "SELECT codigo, typeof(preco), typeof(unidade), typeof(servicos) FROM tabela_precos "
                            "WHERE codigo IN ('010102', '010105') ORDER BY codigo"),
              (std::vector<std::string>{"010102|null|text|text", "010105|real|text|text"}));

    // Importing the export into a second catalogue and exporting again must give the same text, so
    // the export is a fixed point of import.
    auto copy = created("b.swd");
    importCsv(copy, "tabela_precos", csv(first));
    EXPECT_EQ(exported(copy, "tabela_precos"), first);
}

TEST_F(QelmcatCatalogue, NumberColumnsRoundTripWithNullKeys) {
    auto db = created("a.swd");
    importCsv(db, "subdiretorios",
              csv("id,id_dir,codigo,descricao,materiais\n7,1,010100,Demolições,1\n,1,010200,Remoções,\n"));
    // A missing ID is given by the database; a missing flag stays Null.
    EXPECT_EQ(queryRows(db, "SELECT ID, ID_DIR, codigo, materiais FROM subdiretorios ORDER BY ID"),
              (std::vector<std::string>{"7|1|010100|1", "8|1|010200|<null>"}));
    std::string first = exported(db, "subdiretorios");
    EXPECT_EQ(first, "ID,ID_DIR,codigo,descricao,materiais\n7,1,010100,Demolições,1\n8,1,010200,Remoções,\n");
    auto copy = created("b.swd");
    importCsv(copy, "subdiretorios", csv(first));
    EXPECT_EQ(exported(copy, "subdiretorios"), first);
}

TEST_F(QelmcatCatalogue, PricesExportAsTheShortestTextThatReadsBack) {
    auto db = created("a.swd");
    importCsv(db, "tabela_materiais",
              csv("codigo,preco\nM1,0.30000000000000004\nM2,1e21\nM3,-2.50\nM4,100\nM5,1.7976931348623157e308\n"));
    std::string first = exported(db, "tabela_materiais");
    EXPECT_EQ(first, "codigo,material,unidade,preco\nM1,,,0.30000000000000004\nM2,,,1e+21\nM3,,,-2.5\n"
                     "M4,,,100\nM5,,,1.7976931348623157e+308\n");
    auto copy = created("b.swd");
    importCsv(copy, "tabela_materiais", csv(first));
    // Joining on equal code and price finds all 5 pairs, so each price read back is the very same
    // double.
    EXPECT_EQ(queryRows(copy, "SELECT count(*) FROM tabela_materiais a JOIN tabela_materiais b "
                              "ON a.codigo = b.codigo AND a.preco = b.preco"),
              std::vector<std::string>{"5"});
    EXPECT_EQ(exported(copy, "tabela_materiais"), first);
}

// Values a catalogue made with any SQLite tool may hold, among them text prices, infinite
// prices and text a spreadsheet would run as a formula.
TEST_F(QelmcatCatalogue, EveryValueOfTheFormatRoundTripsInBothForms) {
    // Rows are written straight through SQLite, bypassing the import. The file thus holds what an
    // import would refuse: text prices, an empty text price, and overflowing literals that SQLite
    // stores as infinities.
    auto db = created("a.swd");
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(handle,
                           "INSERT INTO tabela_precos (codigo, servicos, unidade, preco) VALUES "
                           "('010101', 'Serviço', 'm²', 'a combinar'), ('010102', 'Texto', 'un', '45,20'),"
                           "('010103', '=HYPERLINK(\"http://x\";\"y\")', 'un', 9e999),"
                           "('010104', '=1+1', 'un', -9e999), ('010105', '+55 11', '-', -12.5),"
                           "('010106', '-12,50', '@SUM(A1)', 0.1), ('010107', '''citado', '', NULL),"
                           "('010108', '', 'un', ''), ('010109', 'a', 'b', '''45')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(handle);
    const std::string rowsSql = "SELECT codigo, servicos, unidade, typeof(preco), preco FROM tabela_precos";
    const std::vector<std::string> rows = queryRows(db, rowsSql);
    // Exporting in each form and importing into a fresh catalogue must give back every value with
    // its storage type, since typeof(preco) is among the compared columns.
    for (CsvForm form : {CsvForm::Plain, CsvForm::Planilha}) {
        std::ostringstream out;
        exportCsv(db, "tabela_precos", out, form);
        const std::string name = form == CsvForm::Plain ? "plain.swd" : "planilha.swd";
        auto copy = created(name);
        importCsv(copy, "tabela_precos", csv(out.str()));
        EXPECT_EQ(queryRows(copy, rowsSql), rows) << out.str();
    }
    std::ostringstream planilha;
    exportCsv(db, "tabela_precos", planilha, CsvForm::Planilha);
    const std::string sheet = planilha.str();
    // As these cells show, the Planilha form separates with semicolons, writes decimal commas and
    // CRLF line ends, and prints infinities as inf and -inf. It puts an apostrophe before text
    // starting with =, +, - or @, before text prices, and before text that already starts with an
    // apostrophe.
    for (const char* cell : {"\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\"", "\"'=1+1\"", "\"'+55 11\";\"'-\";-12,5",
                             "\"'-12,50\";\"'@SUM(A1)\";0,1", "\"''citado\"", "\"'a combinar\"", "\"'45,20\"",
                             ";inf\r\n", ";-inf\r\n", "\"''45\""})
        EXPECT_NE(sheet.find(cell), std::string::npos) << cell << " in\n" << sheet;
}

// Lowers SQLite's length limit on every connection opened while it lives, so that a small
// cell stands for one over the real limit of a gigabyte.
class LengthLimit final {
public:
    // Registered as an auto extension, lower runs on each connection SQLite opens from now on in
    // this process. The limit sits in a static because the registered function is a plain function
    // pointer with no context.
    explicit LengthLimit(int bytes) {
        s_bytes = bytes;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&lower));
    }
    // Cancelled on destruction, so later tests open connections with the normal limit.
    ~LengthLimit() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&lower)); }
    LengthLimit(const LengthLimit&) = delete;
    LengthLimit& operator=(const LengthLimit&) = delete;

private:
    static int lower(sqlite3* db, const char**, const sqlite3_api_routines*) {
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, s_bytes);
        return SQLITE_OK;
    }
    static inline int s_bytes = 0;
};

TEST_F(QelmcatCatalogue, ACellOverTheFilesLimitIsAnErrorNamingLineAndColumn) {
    auto db = created("a.swd");
    const auto input = csv("codigo,servicos\n010101,curto\n010102," + std::string(3000, 'x') + "\n");
    LengthLimit limit(2000);
    try {
        importCsv(db, "tabela_precos", input);
        ADD_FAILURE() << "imported";
    } catch (const CatalogueError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("line 3: column servicos holds 3000 bytes, more than the catalogue "
                            "file takes (2000)"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(queryCount(db, "SELECT count(*) FROM tabela_precos"), 0);
}

// One import that must fail: the table named, the CSV text, and a part of the message the error
// must contain.
struct BadImport {
    const char* why;
    std::string table;
    std::string csv; // empty: no CSV file at all
    std::string message;
};

// Each case gets a fresh catalogue holding one diretorios row with ID 1, which is what makes the
// key-used-twice case collide. Every table's export before and after the import must match.
TEST_F(QelmcatCatalogue, BadImportsChangeNothingAndSayWhy) {
    const std::vector<BadImport> cases = {
        {"text in a price column", "tabela_precos", "codigo,preco\n010101,1.5\n010102,abc\n",
         "line 3: column preco needs a number"},
        {"thousands commas are not read", "tabela_precos", "codigo,preco\n010101,\"1,234.50\"\n",
         "line 2: column preco needs a number"},
        {"text in a key column", "subdiretorios", "ID,codigo\n1x,010100\n", "line 2: column ID needs a whole number"},
        {"fraction in a key column", "arquivos", "ID,codigo\n2.5,ET01\n", "line 2: column ID needs a whole number"},
        {"too many cells", "diretorios", "codigo,descricao\n01,Fundações,extra\n",
         "line 2: 3 cells where the header has 2"},
        {"too few cells", "diretorios", "codigo,descricao\n01,Fundações\n02\n", "line 3: 1 cells where the header"},
        {"unknown column", "diretorios", "codigo,nome\n01,x\n", "line 1: unknown column \"nome\" in table diretorios"},
        {"column named twice", "diretorios", "codigo,CODIGO\n01,02\n", "column \"CODIGO\" is named twice"},
        {"neither UTF-8 nor Windows-1252", "diretorios",
         "codigo,descricao\n01,Funda\xE7\xF5"
         "es\n02,\x81\n",
         "line 3: byte 0x81 is neither UTF-8 nor Windows-1252"},
        {"broken quoting", "diretorios", "codigo,descricao\n01,\"Fundações\n", "line 2: a quoted cell is not closed"},
        {"empty file", "diretorios", "\xEF\xBB\xBF", "no header line"},
        {"key used twice", "diretorios", "ID,codigo\n1,03\n", "line 2: UNIQUE constraint failed"},
        {"unknown table", "precos", "codigo\n01\n", "unknown table precos"},
        {"missing CSV file", "diretorios", "", "does not exist"},
    };
    for (const BadImport& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempDir dir;
        std::filesystem::path db = dir.path() / "cat.swd";
        createCatalogue(db);
        importCsv(db, "diretorios", csv("ID,codigo,descricao\n1,01,Serviços Preliminares\n"));
        std::vector<std::string> before;
        for (std::string_view table : kTableNames)
            before.push_back(exported(db, table));
        std::filesystem::path input = dir.path() / "bad.csv";
        // An empty csv field means no file is written, for the missing-file case.
        if (!c.csv.empty())
            writeFile(input, c.csv);
        try {
            importCsv(db, c.table, input);
            ADD_FAILURE() << "imported";
        } catch (const CatalogueError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        for (std::size_t t = 0; t < kTableNames.size(); ++t)
            EXPECT_EQ(exported(db, kTableNames[t]), before[t]);
    }
}

// Codes are M plus 100000000 + i, so they keep nine digits and differ for every i, and prices are
// i.5. The long description makes each row big enough that many of them fill a small disk.
std::string materialsCsv(int first, int count) {
    std::string text = "codigo,material,unidade,preco\n";
    for (int i = first; i < first + count; ++i)
        text += "M" + std::to_string(100000000 + i) + ",Material número " + std::to_string(i) +
                " com uma descrição comprida,un," + std::to_string(i) + ".5\n";
    return text;
}

struct FullDiskCase {
    const char* why;
    int rowsBefore;   // rows the catalogue holds
    int rowsImported; // rows the import adds
    bool roomAfter;   // whether a small import fits afterwards
};

// The cases are two ways to run out of space: new rows that fill the disk during the import, and a
// catalogue too big for a working copy beside it. Either way the import must fail with a full-disk
// message and leave the file alone.
TEST_F(QelmcatCatalogue, ImportOnAFullDiskLeavesTheCatalogueFileAsItWas) {
    const FullDiskCase cases[] = {
        {"the new rows fill the disk", 3000, 40000, true},
        {"the working copy does not fit beside the catalogue", 5000, 1, false},
    };
    for (const FullDiskCase& c : cases) {
        SCOPED_TRACE(c.why);
        test::SmallDisk disk;
        // Without a small disk to mount, the test is skipped rather than failed.
        if (!disk.mounted())
            GTEST_SKIP() << disk.reason();
        // Filled elsewhere, then brought onto the small disk.
        const std::filesystem::path filled = file("filled.swd");
        // Removed first, because the loop reuses this name and createCatalogue refuses an existing
        // file.
        std::filesystem::remove(filled);
        createCatalogue(filled);
        importCsv(filled, "tabela_materiais", csv(materialsCsv(0, c.rowsBefore)));
        const std::filesystem::path db = disk.path() / "dbqelmcd.swd";
        std::filesystem::copy_file(filled, db);
        const std::string before = exported(db, "tabela_materiais");

        try {
            importCsv(db, "tabela_materiais", csv(materialsCsv(c.rowsBefore, c.rowsImported)));
            ADD_FAILURE() << "imported";
        } catch (const CatalogueError& error) {
            EXPECT_NE(std::string(error.what()).find("disk is full"), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("nothing was imported"), std::string::npos) << error.what();
        }
        // The file alone holds the catalogue: no journal, no copy left beside it.
        EXPECT_EQ(test::folderNames(disk.path()), std::vector<std::string>{"dbqelmcd.swd"});
        EXPECT_EQ(test::integrityOfTheFileAlone(db), "ok");
        EXPECT_EQ(exported(db, "tabela_materiais"), before);
        if (c.roomAfter) {
            // Two rows with the first codes of the failed import now go in, showing the failure
            // left nothing behind.
            EXPECT_EQ(importCsv(db, "tabela_materiais", csv(materialsCsv(c.rowsBefore, 2))), 2u);
            EXPECT_EQ(queryCount(db, "SELECT count(*) FROM tabela_materiais"), c.rowsBefore + 2);
            EXPECT_EQ(test::folderNames(disk.path()), std::vector<std::string>{"dbqelmcd.swd"});
        }
    }
}

// The real file gets mode 0640 and a link pointing at it. An import through the link must update
// the real file, keep the link a link, keep the mode, and leave no working copy behind.
TEST_F(QelmcatCatalogue, ImportKeepsTheFileItsModeAndWhatALinkNames) {
    const std::filesystem::path db = created("real.swd");
    std::filesystem::permissions(db, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
    std::filesystem::create_symlink(db, file("link.swd"));
    importCsv(file("link.swd"), "diretorios", csv("ID,codigo\n1,01\n"));
    EXPECT_TRUE(std::filesystem::is_symlink(file("link.swd")));
    EXPECT_EQ(queryRows(db, "SELECT codigo FROM diretorios"), std::vector<std::string>{"01"});
    EXPECT_EQ(std::filesystem::status(db).permissions(), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write |
                                                             std::filesystem::perms::group_read);
    // Only the CSV, the link and the real file remain: no working copy or journal is left in the
    // folder.
    EXPECT_EQ(test::folderNames(m_dir.path()), (std::vector<std::string>{"in0.csv", "link.swd", "real.swd"}));
}

TEST_F(QelmcatCatalogue, MissingOrForeignFilesAreReported) {
    // Runs action and checks that it throws a CatalogueError whose text contains message.
    auto expectError = [](auto&& action, const std::string& message) {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const CatalogueError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    };
    std::ostringstream out;
    expectError([&] { exportCsv(file("none.swd"), "diretorios", out); }, "does not exist");
    expectError([&] { importCsv(file("none.swd"), "diretorios", csv("codigo\n01\n")); }, "does not exist");
    // A text file in place of a catalogue must be reported as not a database.
    writeFile(file("text.swd"), "this is not a database, only some text that is long enough to look at");
    expectError([&] { exportCsv(file("text.swd"), "diretorios", out); }, "not a database");
    expectError([&] { exportCsv(created("a.swd"), "tabela", out); }, "unknown table tabela");
    // A path whose folders do not exist cannot be created.
    expectError([&] { createCatalogue(file("no/such/folder/x.swd")); }, "cannot create");
    // A named pipe and a folder stand where a CSV file is expected, and each is refused by naming
    // what it is.
    ASSERT_EQ(::mkfifo(file("fila.csv").c_str(), 0600), 0);
    expectError([&] { importCsv(created("b.swd"), "diretorios", file("fila.csv")); }, "is a pipe (FIFO), not a file");
    expectError([&] { importCsv(created("c.swd"), "diretorios", m_dir.path()); }, "is a folder, not a file");
}

// The content team's documentation quotes the schema the tool creates.
TEST(QelmcatDocs, QuoteTheSchemaVerbatim) {
    // The documentation file must hold the schema SQL exactly, inside a fenced sql block.
    std::string docs = readFile(QELMCAT_DOCS_FILE);
    ASSERT_FALSE(docs.empty()) << QELMCAT_DOCS_FILE;
    EXPECT_NE(docs.find("```sql\n" + std::string(schemaSql()) + "```"), std::string::npos);
}

} // namespace
} // namespace qelm::qelmcat
