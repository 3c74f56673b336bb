// A budget made on one edition of the catalogue, re-priced on the next: prices
// compared item by item, services gone or without price marked and kept, and
// "atualizar preços" taking the new prices in one change that undo takes back.
#include "cataloguefixture.h"

#include <budget/error.h>
#include <budget/pricecatalogue.h>
#include <budget/reprice.h>

#include <gtest/gtest.h>

#include <testsupport/tempdir.h>

namespace qelm::budget {
namespace {

using test::makeCatalogue;

// Before each test, writes two catalogue files into a temporary folder. Edition 1 has priced
// services, a header row with no price, and four rows the catalogue must refuse. Edition 2 changes
// one price and description, keeps one, drops one and leaves one with no number.
class BudgetReprice : public ::testing::Test {
protected:
    void SetUp() override {
        // The price column holds NULL, a quoted text, an empty quoted text and a negative number,
        // and each leads to a different refusal checked below. 010100 has no price, and its
        // description is the subgroup the test expects for 010102.
        makeCatalogue(m_first,
                      {{"010100", "Canteiro", "", "NULL"},
                       {"010101", "Barracão de obra", "m²", "173.4"},
                       {"010102", "Tapume", "m²", "2.675"},
                       {"010201", "Demolição de alvenaria", "m³", "45.2"},
                       {"020101", "Escavação manual", "m³", "30"},
                       {"020102", "Sem preço", "m³", "NULL"},
                       {"020103", "A combinar", "m³", "'a combinar'"},
                       {"020104", "Preço vazio", "m³", "''"},
                       {"020105", "Negativo", "m³", "-3"}},
                      test::EditionRow{"Catálogo de Obras", 1, "2026-01"});
        // Against edition 1, 010101 goes from 173,40 to 180,00 with a new description, 010102 is
        // unchanged, 020101 loses its number and 010201 is absent.
        makeCatalogue(m_second,
                      {{"010101", "Barracão de obra em madeira", "m²", "180"},
                       {"010102", "Tapume", "m²", "2.675"},
                       {"020101", "Escavação manual", "m³", "'a combinar'"}},
                      test::EditionRow{"Catálogo de Obras", 2, "2026-07"});
    }

    // Declared before the two paths so that it is constructed first, because their initialisers
    // call m_dir.path().
    qelm::testing::TempDir m_dir;
    std::filesystem::path m_first = m_dir.path() / "edicao1.swd";
    std::filesystem::path m_second = m_dir.path() / "edicao2.swd";
};

TEST_F(BudgetReprice, ServicesComeWithTheirPriceGroupAndEdition) {
    PriceCatalogue catalogue(m_first);
    EXPECT_EQ(catalogue.edition().label(), "edição 1 (2026-01)");
    const Item item = catalogue.item("010102", parseQuantity("0,5"));
    EXPECT_EQ(item.price, 268); // 2.675 read as the price page shows it: 2,68
    EXPECT_EQ(item.group, "Serviços Preliminares");
    EXPECT_EQ(item.subgroup, "Canteiro");
    EXPECT_EQ(catalogue.item("010101", 1).description, "Barracão de obra");

    // Each code that must be refused, with a fragment that its error message must contain.
    struct Case {
        const char* code;
        const char* says;
    } refused[] = {
        {"019999", "não existe no catálogo"},
        {"020102", "não tem preço"},
        {"020104", "não tem preço"},
        {"020103", "não é um número: \"a combinar\""},
        {"020105", "não serve a um orçamento"},
        {"0' OR '1'='1", "não existe no catálogo"}, // a code is a bound value, never SQL
    };
    for (const Case& c : refused) {
        try {
            catalogue.item(c.code, 1);
            ADD_FAILURE() << c.code << " was taken";
        } catch (const BudgetError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << c.code << ": " << error.what();
        }
    }
}

TEST_F(BudgetReprice, CatalogueWithoutEditionTableSaysSo) {
    // A catalogue built without an EditionRow still opens and only its label falls back, while a
    // path with no file is refused at construction.
    makeCatalogue(m_dir.path() / "antigo.swd", {{"010101", "Barracão", "m²", "1"}});
    EXPECT_EQ(PriceCatalogue(m_dir.path() / "antigo.swd").edition().label(), "edição não informada");
    EXPECT_THROW(PriceCatalogue(m_dir.path() / "nada.swd"), BudgetError);
}

TEST_F(BudgetReprice, SecondEditionPricesComparedAndTaken) {
    Budget budget;
    {
        PriceCatalogue first(m_first);
        for (const char* code : {"010101", "010102", "010201", "020101"})
            budget.add(first.item(code, parseQuantity("10")), first.edition());
        budget.setRate(parseRate("10"));
    }
    const Totals before = budget.totals();
    // Each quantity is 10 units, so the direct cost is (17.340 + 268 + 4.520 + 3.000) × 10 =
    // 251.280 cents.
    EXPECT_EQ(before.direct, (17'340 + 268 + 45'20 + 30'00) * 10);

    PriceCatalogue second(m_second);
    const RepriceComparison comparison = compareWithCatalogue(budget, second);
    // The rows follow the budget's items in order: changed, same, absent, without a number.
    ASSERT_EQ(comparison.rows.size(), 4u);
    EXPECT_EQ(comparison.rows[0].status, RepriceRow::Status::Changed);
    EXPECT_EQ(comparison.rows[0].difference, 18'000 - 17'340);
    EXPECT_EQ(comparison.rows[1].status, RepriceRow::Status::Same);
    EXPECT_EQ(comparison.rows[2].status, RepriceRow::Status::Missing);
    EXPECT_NE(comparison.rows[2].problem.find("010201 não existe"), std::string::npos);
    EXPECT_EQ(comparison.rows[3].status, RepriceRow::Status::NoPrice);
    EXPECT_EQ(comparison.changed, 1u);
    // This count includes both the Missing and the NoPrice rows.
    EXPECT_EQ(comparison.missing, 2u);
    // The comparison leaves the budget's totals untouched. catalogueTotals price the budget at
    // edition 2 with the same 10 % BDI, rounded half up: 257.880 + 25.788 = 283.668 cents.
    EXPECT_EQ(comparison.budgetTotals.total, before.total);
    const Cents newDirect = before.direct + (18'000 - 17'340) * 10;
    EXPECT_EQ(comparison.catalogueTotals.direct, newDirect);
    EXPECT_EQ(comparison.catalogueTotals.total, newDirect + (newDirect * 1000 + 5000) / 10000);
    ASSERT_TRUE(comparison.needsUpdate(budget));

    // Only one price changes, yet 010102, whose price is equal, also moves to edition 2.
    EXPECT_EQ(updatePrices(budget, comparison), 1u);
    EXPECT_EQ(budget.totals().total, comparison.catalogueTotals.total);
    // Nothing is dropped: the services the new edition lacks keep their price and edition.
    ASSERT_EQ(budget.items().size(), 4u);
    EXPECT_EQ(budget.items()[0].description, "Barracão de obra em madeira");
    EXPECT_EQ(budget.editionOf(budget.items()[0]).label(), "edição 2 (2026-07)");
    EXPECT_EQ(budget.editionOf(budget.items()[1]).label(), "edição 2 (2026-07)");
    EXPECT_EQ(budget.editionOf(budget.items()[2]).label(), "edição 1 (2026-01)");
    EXPECT_EQ(budget.items()[3].price, 30'00);
    // Rows that are still Missing or NoPrice do not count as needing an update.
    EXPECT_FALSE(compareWithCatalogue(budget, second).needsUpdate(budget));

    // A single undo restores prices, descriptions and editions together.
    ASSERT_TRUE(budget.undo());
    EXPECT_EQ(budget.totals().total, before.total);
    EXPECT_EQ(budget.editionOf(budget.items()[0]).label(), "edição 1 (2026-01)");
}

} // namespace
} // namespace qelm::budget
