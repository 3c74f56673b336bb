// Budget arithmetic: quantities and rates as typed, item totals, subtotals, BDI and
// the ABC curve in exact cents, and the changes a reader makes (with undo).
#include <budget/budget.h>
#include <budget/error.h>

#include <gtest/gtest.h>

namespace qelm::budget {
namespace {

// Builds an item with no group or subgroup. The quantity is in ten-thousandths of a unit, so
// 10'000 is one unit.
Item item(const std::string& code, Cents price, std::int64_t quantity) {
    Item result;
    result.code = code;
    result.description = "serviço " + code;
    result.unit = "m²";
    result.price = price;
    result.quantity = quantity;
    return result;
}

TEST(BudgetQuantity, ReadsBrazilianDecimals) {
    // Spaces around the text are trimmed and a point is a thousands separator. Trailing zeros past
    // four decimal places are accepted, while a fifth nonzero digit is refused.
    struct Case {
        const char* text;
        std::int64_t value; // ten-thousandths
    } cases[] = {
        {"1.234,5", 12'345'000},
        {"1234,5", 12'345'000},
        {"12", 120'000},
        {" 3,25 ", 32'500},
        {"0,0001", 1},
        {"1.000", 10'000'000},
        {"1.234.567,8", 12'345'678'000},
        {"999.999.999,9999", kMaxQuantity},
        {"0", 0},
        {"-0", 0},
        {"2,50000", 25'000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseQuantity(c.text), c.value) << c.text;
}

TEST(BudgetQuantity, RefusesWhatIsNoQuantity) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "vazia"},
        {"abc", "não é um número"},
        {"1e308", "não é um número"}, // no exponents: a reader never types one
        {"12.5", "não é um número"},  // a point before two digits is no thousands point
        {"1,2,3", "não é um número"},
        {"-1", "negativa"},
        {"-0,5", "negativa"},
        {"1,23456", "mais de 4 casas"},
        {"1.000.000.000", "grande demais"},
        {"99999999999999999999999999", "grande demais"}, // more digits than 64 bits hold
        {"1..0", "não é um número"},
        {"NaN", "não é um número"},
    };
    for (const Case& c : cases) {
        try {
            parseQuantity(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const BudgetError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << c.text << ": " << error.what();
        }
    }
    // Formatting drops trailing zeros, so 12'345'000 gives 1.234,5. Rates are hundredths of a
    // percent, so 25 gives 2500 and 2550 prints as 25,50 %, and a rate just above 100,00 is
    // refused.
    EXPECT_EQ(quantityText(12'345'000), "1.234,5");
    EXPECT_EQ(quantityText(1), "0,0001");
    EXPECT_EQ(parseRate("25"), 2500);
    EXPECT_EQ(rateText(2550), "25,50 %");
    EXPECT_THROW(parseRate("100,01"), BudgetError);
}

// Each case: items (price in cents, quantity in ten-thousandths) and a rate, with the
// totals and the ABC classes (in the items' order) the arithmetic must give.
struct TotalsCase {
    // Printed with each failed expectation to name the case.
    const char* why;
    std::vector<Item> items;
    // In hundredths of a percent: 2500 is 25 %.
    std::int64_t rate;
    Cents direct;
    Cents bdi;
    Cents total;
    // One ABC letter per item, in the order of the items, not of the curve.
    std::string classes;
};

TEST(BudgetTotals, TableOfCases) {
    // In the 22,35 % case, 123.456 × 2.235 / 10.000 = 27.592,416 cents, which gives a BDI of
    // 27.592 and 151.048 in all. In the first class case the accumulated shares are 70 %, 85 %, 95
    // % and 100 %, which gives A, A, B, C.
    const TotalsCase cases[] = {
        {"empty budget", {}, 2500, 0, 0, 0, ""},
        {"half a cent rounds up: 0,5 × 5,35 = 2,675", {item("010101", 535, 5'000)}, 0, 268, 0, 268, "A"},
        {"a third of a cent rounds down: 0,3333 × 0,01", {item("010101", 1, 3'333)}, 0, 0, 0, 0, "C"},
        {"each item rounds, then they add: 3 × round(1/3 × 0,10)",
         {item("010101", 10, 3'333), item("010102", 10, 3'333), item("010103", 10, 3'333)},
         0,
         9,
         0,
         9,
         "AAA"},
        {"BDI on the direct cost once, half up: 25 % of 0,02", {item("010101", 1, 20'000)}, 2500, 2, 1, 3, "A"},
        {"BDI 22,35 % of 1.234,56", {item("010101", 123'456, 10'000)}, 2235, 123'456, 27'592, 151'048, "A"},
        {"zero price and zero quantity count nothing",
         {item("010101", 0, 10'000), item("010102", 1'000, 0), item("010103", 1'000, 10'000)},
         1000,
         1'000,
         100,
         1'100,
         "CCA"},
        {"classes: the item reaching 80 % is A, up to 95 % B",
         {item("010101", 7'000, 10'000), item("010102", 1'500, 10'000), item("010103", 1'000, 10'000),
          item("010104", 500, 10'000)},
         0,
         10'000,
         0,
         10'000,
         "AABC"},
        {"exactly 80 % above makes the next one B, exactly 95 % C",
         {item("010101", 8'000, 10'000), item("010102", 1'500, 10'000), item("010103", 500, 10'000)},
         0,
         10'000,
         0,
         10'000,
         "ABC"},
        {"ties by code", {item("010102", 100, 10'000), item("010101", 100, 10'000)}, 0, 200, 0, 200, "AA"},
        {"largest amounts stay exact", {item("010101", kMaxCents, 10'000)}, 0, kMaxCents, 0, kMaxCents, "A"},
    };
    for (const TotalsCase& c : cases) {
        const Totals totals = computeTotals(c.items, c.rate);
        EXPECT_EQ(totals.direct, c.direct) << c.why;
        EXPECT_EQ(totals.bdi, c.bdi) << c.why;
        EXPECT_EQ(totals.total, c.total) << c.why;
        // Starts as '?', so an item that the curve leaves out keeps '?' and fails the comparison.
        std::string classes(c.items.size(), '?');
        for (const AbcRow& row : abcCurve(c.items, totals))
            classes[row.item] = abcLetter(row.abcClass);
        EXPECT_EQ(classes, c.classes) << c.why;
    }
}

TEST(BudgetTotals, AmountsPastTheLimitAreRefused) {
    // Twice kMaxCents in one item, kMaxCents plus one cent across two items, and any BDI on
    // kMaxCents each go past the limit.
    EXPECT_THROW(computeTotals({item("010101", kMaxCents, 20'000)}, 0), BudgetError);
    EXPECT_THROW(computeTotals({item("010101", kMaxCents, 10'000), item("010102", 1, 10'000)}, 0), BudgetError);
    EXPECT_THROW(computeTotals({item("010101", kMaxCents, 10'000)}, 1), BudgetError);
}

// 2,000 items of 0,01 × 0,3333 ... sums that a binary fraction would drift on.
TEST(BudgetTotals, TwoThousandItemsAddExactly) {
    std::vector<Item> items;
    Cents expected = 0;
    for (int i = 0; i < 2000; ++i) {
        // Prices run from 1 to 100.000 cents and quantities from 1 to 1.000.000 ten-thousandths.
        // For i below 2000, 1999 × 104.729 stays under 2^31, so the int products do not overflow.
        const Cents price = 1 + (i * 7919) % 100'000;                // up to R$ 1.000,00
        const std::int64_t quantity = 1 + (i * 104'729) % 1'000'000; // up to 100 units, 4 places
        items.push_back(item("C" + std::to_string(10'000 + i), price, quantity));
        // round half up of price × quantity / 10^4 in whole numbers
        expected += (price * quantity + 5'000) / 10'000;
    }
    // 1'875 is 18,75 %.
    const Totals totals = computeTotals(items, 1'875);
    EXPECT_EQ(totals.direct, expected);
    EXPECT_EQ(totals.bdi, (expected * 1'875 + 5'000) / 10'000);
    const std::vector<AbcRow> curve = abcCurve(items, totals);
    ASSERT_EQ(curve.size(), 2000u);
    // Measured in hundredths of a percent, so the last row must reach exactly 100,00 %.
    EXPECT_EQ(curve.back().accumulated, 100'00);
    // The curve runs from the largest total to the smallest, and the class value never decreases
    // along it.
    for (std::size_t i = 1; i < curve.size(); ++i) {
        EXPECT_GE(curve[i - 1].total, curve[i].total);
        EXPECT_LE(static_cast<int>(curve[i - 1].abcClass), static_cast<int>(curve[i].abcClass));
    }
}

TEST(BudgetTotals, GroupsAndSubgroupsByCode) {
    // The items are given out of code order, but groups come out sorted by code, with 01 first.
    std::vector<Item> items = {item("020101", 100, 10'000), item("010201", 200, 10'000), item("010102", 300, 10'000),
                               item("010101", 400, 10'000)};
    const Totals totals = computeTotals(items, 0);
    ASSERT_EQ(totals.groups.size(), 2u);
    EXPECT_EQ(totals.groups[0].code, "01");
    // 200 + 300 + 400 from 010201, 010102 and 010101, and subgroup 0101 holds 300 + 400 = 700.
    EXPECT_EQ(totals.groups[0].subtotal, 900);
    ASSERT_EQ(totals.groups[0].subgroups.size(), 2u);
    EXPECT_EQ(totals.groups[0].subgroups[0].code, "0101");
    EXPECT_EQ(totals.groups[0].subgroups[0].subtotal, 700);
    // These are indices into the input vector, in code order: 3 is 010101 and 2 is 010102.
    EXPECT_EQ(totals.groups[0].subgroups[0].items, (std::vector<std::size_t>{3, 2}));
    EXPECT_EQ(totals.groups[1].subtotal, 100);
}

TEST(BudgetChanges, EditRemoveAndUndoTheLastFirst) {
    Budget budget;
    const Edition edition{"Catálogo", 1, "2026-01", ""};
    budget.add(item("010101", 1'000, 10'000), edition);
    budget.add(item("010102", 2'000, 10'000), edition);
    // A code that is already in the budget is refused, and the message gives the quantity already
    // there.
    try {
        budget.add(item("010101", 5, 10'000), edition);
        ADD_FAILURE() << "a second 010101 was taken";
    } catch (const BudgetError& error) {
        EXPECT_NE(std::string(error.what()).find("já está no orçamento (quantidade 1)"), std::string::npos)
            << error.what();
    }
    budget.setQuantity("010101", parseQuantity("2,5"));
    budget.setRate(1000);
    budget.remove("010102");
    // Only 010101 remains: 10,00 × 2,5 = 2.500 cents, plus 250 of 10 % BDI.
    EXPECT_EQ(budget.totals().total, 2'750);
    // A change past the limit leaves the budget as it was.
    EXPECT_THROW(budget.setQuantity("010101", -1), BudgetError);
    // kMaxCents added to the 2.500 already there takes the direct cost past the limit.
    EXPECT_THROW(budget.add(item("010103", kMaxCents, 10'000), edition), BudgetError);
    EXPECT_EQ(budget.items().size(), 1u);
    EXPECT_EQ(budget.totals().total, 2'750);
    // What the file could not read back is refused here, so that a save never loses a budget.
    EXPECT_THROW(budget.add(item("010104", 1, 1), Edition{std::string(5'000, 'x'), 1, "", ""}), BudgetError);
    EXPECT_THROW(budget.setDate("14/12/2026"), BudgetError);
    Item badText = item("010105", 1, 1);
    badText.description = "a\xff";
    EXPECT_THROW(budget.add(badText, edition), BudgetError);
    EXPECT_EQ(budget.items().size(), 1u);

    // undo takes changes back newest first, and the refused changes above left nothing to undo.
    ASSERT_TRUE(budget.undo()); // the removal
    EXPECT_EQ(budget.items()[1].code, "010102");
    ASSERT_TRUE(budget.undo()); // the rate
    EXPECT_EQ(budget.rate(), 0);
    ASSERT_TRUE(budget.undo()); // the quantity
    EXPECT_EQ(budget.find("010101")->quantity, 10'000);
    ASSERT_TRUE(budget.undo());
    ASSERT_TRUE(budget.undo());
    EXPECT_TRUE(budget.items().empty());
    // With nothing left to undo it returns false, and the budget still counts as modified.
    EXPECT_FALSE(budget.undo());
    EXPECT_TRUE(budget.isModified());
}

} // namespace
} // namespace qelm::budget
