// Changes stored in the new edition's file, and a price's history across editions.
#include "cataloguefixture.h"

#include <edition/comparison.h>
#include <edition/error.h>
#include <edition/jsonreport.h>
#include <edition/pricehistory.h>
#include <edition/storedchanges.h>

#include <nlohmann/json.hpp>

namespace qelm::edition {
namespace {

// Each test gets a fresh temporary directory; path() names a file inside it.
class StoredChangesTest : public ::testing::Test {
protected:
    std::filesystem::path path(const std::string& name) const { return m_dir.path() / name; }

    // Two editions whose differences hold every kind of change of a service and a material.
    Differences twoEditions() {
        // The old edition has 010101 at 10, 010102 with a NULL price, 010103 with a text price,
        // and 010104, which the new edition drops. The material is priced 2.
        test::makeCatalogue(path("a.swd"), test::identitySql(1, "2026-04") +
                                               "INSERT INTO tabela_precos VALUES ('010101', 'A', 'm', 10),"
                                               "('010102', 'B', 'm', NULL), ('010103', 'C', 'm', 'a combinar'),"
                                               "('010104', 'D', 'm', 1);"
                                               "INSERT INTO tabela_materiais VALUES ('M010101001', 'Cal', 'kg', 2);");
        test::makeCatalogue(path("n.swd"), test::identitySql(2, "2026-05") +
                                               "INSERT INTO tabela_precos VALUES ('010101', 'A nova', 'm²', 12),"
                                               "('010102', 'B', 'm', 7), ('010103', 'C', 'm', 'sob consulta'),"
                                               "('010105', 'E', 'un', 3);"
                                               "INSERT INTO tabela_materiais VALUES ('M010101001', 'Cal', 'kg', 1);");
        return compareEditions(path("a.swd"), path("n.swd"));
    }

    qelm::testing::TempDir m_dir;
};

TEST_F(StoredChangesTest, StoredChangesReadBackAsCompared) {
    const Differences differences = twoEditions();
    ASSERT_EQ(differences.changes.size(), 8u);
    sqlite::Connection db = openCatalogue(path("n.swd"), true);
    // A file on which storeChanges has never run has no stored changes, so reading gives nullopt
    // rather than an error.
    EXPECT_EQ(readStoredChanges(db), std::nullopt);
    storeChanges(db, differences);
    // Stored twice: the second replaces the first.
    storeChanges(db, differences);
    // After two stores, what is read back must equal the comparison: anterior holds the old
    // edition's identity, and the changes match in content and order.
    const std::optional<StoredChanges> stored = readStoredChanges(db);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->anterior, differences.antiga);
    EXPECT_EQ(stored->changes, differences.changes);
    // The identity of the file itself stays.
    EXPECT_EQ(readIdentity(db)->numero, 2);
}

// Neither file has identity rows, so the comparison has no old identity, and anterior is stored
// and read back as nullopt. The single price change from 10 to 11 is still stored.
TEST_F(StoredChangesTest, AnOldEditionWithoutIdentityStoresNoPreviousEdition) {
    test::makeCatalogue(path("a.swd"), "INSERT INTO tabela_precos VALUES ('010101', 'A', 'm', 10);");
    test::makeCatalogue(path("n.swd"), "INSERT INTO tabela_precos VALUES ('010101', 'A', 'm', 11);");
    sqlite::Connection db = openCatalogue(path("n.swd"), true);
    storeChanges(db, compareEditions(path("a.swd"), path("n.swd")));
    const std::optional<StoredChanges> stored = readStoredChanges(db);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->anterior, std::nullopt);
    EXPECT_EQ(stored->changes.size(), 1u);
}

TEST_F(StoredChangesTest, AnUnknownStoredChangeIsAClearError) {
    // storedChangesSchema() supplies the mudancas table. A row with an unknown tipo such as
    // 'sumiu' must make the whole read fail with EditionError, not be skipped.
    test::makeCatalogue(path("n.swd"),
                        std::string(storedChangesSchema()) +
                            "INSERT INTO mudancas (tipo, tabela, codigo) VALUES ('sumiu', 'servicos', 'x');");
    sqlite::Connection db = openCatalogue(path("n.swd"));
    EXPECT_THROW(readStoredChanges(db), EditionError);
}

TEST_F(StoredChangesTest, JsonCarriesEveryChangeWithItsPrices) {
    const nlohmann::json json = nlohmann::json::parse(differencesJson(twoEditions()));
    EXPECT_EQ(json["antiga"]["referencia"], "2026-04");
    EXPECT_EQ(json["nova"]["numero"], 2);
    EXPECT_EQ(json["resumo"]["servicos"]["preco"], 3);
    EXPECT_FALSE(json["resumo"].contains("documento"));
    ASSERT_EQ(json["mudancas"].size(), 8u);
    // A change between two text prices has no percentage, so variacao is JSON null while both
    // texts are kept as strings.
    const nlohmann::json& text = json["mudancas"][6]; // the text price, after those with a percentage
    EXPECT_EQ(text["codigo"], "010103");
    EXPECT_EQ(text["preco_antigo"], "a combinar");
    EXPECT_EQ(text["preco_novo"], "sob consulta");
    EXPECT_TRUE(text["variacao"].is_null());
    // The added item comes first. It has no old description, and its new price is the number 3.0,
    // not text.
    const nlohmann::json& added = json["mudancas"][0];
    EXPECT_EQ(added["tipo"], "incluido");
    EXPECT_TRUE(added["descricao_antiga"].is_null());
    EXPECT_EQ(added["preco_novo"], 3.0);
}

TEST_F(StoredChangesTest, PriceHistoryRunsOldestFirstOverTheEditionsWithIdentity) {
    test::makeCatalogue(path("e3.swd"),
                        test::identitySql(3, "2026-06") + "INSERT INTO tabela_precos VALUES ('010101', 'A', 'm', 12);");
    test::makeCatalogue(path("e1.swd"),
                        test::identitySql(1, "2026-04") + "INSERT INTO tabela_precos VALUES ('010101', 'A', 'm', 10);");
    test::makeCatalogue(path("e2.swd"), test::identitySql(2, "2026-05")); // the service missing that month
    test::makeCatalogue(path("none.swd"), "INSERT INTO tabela_precos VALUES ('010101', 'A', 'm', 99);");
    // The files are given out of order. none.swd has no identity and is left out even though it
    // holds the item at 99, so three points remain, sorted oldest first by reference month.
    const std::vector<PricePoint> history =
        priceHistory({path("e3.swd"), path("none.swd"), path("e1.swd"), path("e2.swd")}, ItemTable::Servicos, "010101");
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].edicao.referencia, "2026-04");
    ASSERT_TRUE(history[0].item);
    EXPECT_EQ(history[0].item->preco, Price::of(10.0));
    EXPECT_EQ(history[1].edicao.referencia, "2026-05");
    // Edition 2 has an identity but no row for 010101. It still yields a point, with an empty
    // item, instead of being dropped.
    EXPECT_FALSE(history[1].item);
    EXPECT_EQ(history[2].item->preco, Price::of(12.0));
    // A file that does not exist raises EditionError, unlike a file without identity, which is
    // only skipped.
    EXPECT_THROW(priceHistory({path("missing.swd")}, ItemTable::Servicos, "010101"), EditionError);
}

} // namespace
} // namespace qelm::edition

namespace qelm::edition {
namespace {

// The content team builds on the documented tables: the page quotes the statements that make them.
TEST(StoredChangesSchema, IsTheOneTheFormatPageQuotes) {
    std::ifstream in(EDITION_DOCS_FILE);
    std::stringstream docs;
    docs << in.rdbuf();
    // An unreadable or missing docs file fails here with its path, rather than through the two
    // find checks below.
    ASSERT_FALSE(docs.str().empty()) << EDITION_DOCS_FILE;
    // The closing fence must follow the schema text directly, so the page quotes
    // storedChangesSchema() exactly as returned, with nothing between it and the fence.
    EXPECT_NE(docs.str().find("```sql\n" + std::string(storedChangesSchema()) + "```"), std::string::npos);
    // The edicao statement must also appear verbatim, with these four columns in this order.
    EXPECT_NE(docs.str().find("CREATE TABLE edicao (titulo TEXT, numero INTEGER, referencia TEXT, publicacao TEXT);"),
              std::string::npos);
}

} // namespace
} // namespace qelm::edition
