// "qelmcat upgrade": an older catalogue gets the indexes it lacks, keeps its
// rows, and a second run changes nothing; the sample has every index.
#include <qelmcat/catalogue.h>
#include <qelmcat/error.h>
#include <qelmcat/samplebuilder.h>
#include <qelmcat/schema.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qelm::qelmcat {
namespace {

namespace fs = std::filesystem;

// Runs sql over a read-only connection and collects the first column of each row as text. If the
// file cannot be opened or the statement does not prepare, the list comes back empty and this
// helper does not fail. The connection is closed on every path.
std::vector<std::string> column(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// Names of the indexes, sorted by name. Names starting with "sqlite" are left out, which drops the
// indexes the engine makes on its own for constraints.
std::vector<std::string> indexNames(const fs::path& file) {
    return column(file, "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite%' ORDER BY 1");
}

// The names every catalogue should have: the schema's indexes and the search indexes.
std::vector<std::string> expectedNames() {
    std::vector<std::string> names;
    const std::string statements = std::string(schemaSql()) + std::string(searchIndexesSql());
    for (std::size_t at = statements.find("CREATE INDEX "); at != std::string::npos;
         at = statements.find("CREATE INDEX ", at + 1)) {
        // 13 is the length of "CREATE INDEX ", so the name runs from there up to the next space.
        // For example, "CREATE INDEX arquivos_id_sub ON ..." yields "arquivos_id_sub".
        const std::size_t start = at + 13;
        names.push_back(statements.substr(start, statements.find(' ', start) - start));
    }
    // Sorted so that it compares directly with indexNames, whose query orders by name.
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets a fresh folder from mkdtemp, and TearDown removes it with everything in it.
class QelmcatUpgrade : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so afterwards pattern holds the name of
        // the folder it created.
        std::string pattern = (fs::temp_directory_path() / "qelmcat-upgrade-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST_F(QelmcatUpgrade, AddsTheMissingIndexesOnceAndKeepsTheRows) {
    const fs::path file = m_dir / "dbqelmcd.swd";
    createCatalogue(file);
    const fs::path csv = m_dir / "materiais.csv";
    std::ofstream(csv) << "codigo,material\nM010000000,Cimentos\nM010100000,Portland\n";
    importCsv(file, "tabela_materiais", csv);
    // A file made by hand may lack one of the schema's own indexes too.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Dropping one of the schema's own indexes makes the upgrade add a schema index as well as
    // search indexes.
    ASSERT_EQ(sqlite3_exec(db, "DROP INDEX arquivos_id_sub", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    // The result is compared as an ordered list, so both the names and the order in which
    // addMissingIndexes reports them matter.
    EXPECT_EQ(addMissingIndexes(file), (std::vector<std::string>{"arquivos_id_sub", "subdiretorios_id_dir_codigo",
                                                                 "tabela_materiais_codigo_material"}));
    EXPECT_EQ(indexNames(file), expectedNames());
    EXPECT_EQ(column(file, "SELECT material FROM tabela_materiais ORDER BY codigo"),
              (std::vector<std::string>{"Cimentos", "Portland"}));
    EXPECT_EQ(column(file, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    // Nothing left beside the catalogue, and nothing to do the second time.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
    EXPECT_TRUE(addMissingIndexes(file).empty());
}

TEST_F(QelmcatUpgrade, RefusesAFileThatIsNoCatalogue) {
    // The file does not exist, so the call must throw CatalogueError.
    EXPECT_THROW(addMissingIndexes(m_dir / "missing.swd"), CatalogueError);
}

TEST_F(QelmcatUpgrade, TheSampleHasEveryIndex) {
    buildSample(m_dir / "cd", 1);
    // The sample's catalogue must hold exactly the schema and search indexes, with none missing
    // and none extra.
    EXPECT_EQ(indexNames(m_dir / "cd" / "dbqelmcd.swd"), expectedNames());
}

} // namespace
} // namespace qelm::qelmcat
