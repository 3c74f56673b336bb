#pragma once

#include <budget/budget.h>
#include <budget/pricecatalogue.h>

#include <cstddef>
#include <string>
#include <vector>

namespace qelm::budget {

// A budget beside the prices of a catalogue, item by item: the price it has, the
// price the catalogue has now, the difference, and the totals both ways. A service
// the catalogue no longer has, or whose price there is empty or text, is marked and
// keeps its price (it counts in both totals the same).
struct RepriceRow {
    enum class Status { Same, Changed, Missing, NoPrice };
    std::size_t item = 0;
    Status status = Status::Same;
    Cents budgetPrice = 0;
    Cents cataloguePrice = 0; // the price taken on an update: the budget's own for Missing and NoPrice
    Cents difference = 0;     // cataloguePrice - budgetPrice
    std::string problem;      // for Missing and NoPrice, in the words of ServiceLookup::problem()
    Item updated;             // the item as an update leaves it
};

struct RepriceComparison {
    Edition edition;              // the catalogue's
    std::vector<RepriceRow> rows; // by item index
    Totals budgetTotals;
    Totals catalogueTotals;
    std::size_t changed = 0;
    std::size_t missing = 0; // Missing and NoPrice

    // Whether an update would change anything: a price, a text, or the edition an item names.
    [[nodiscard]] bool needsUpdate(const Budget& budget) const;
};

// Throws BudgetError when the catalogue cannot be read or the new totals pass the limit.
RepriceComparison compareWithCatalogue(const Budget& budget, PriceCatalogue& catalogue);

// "atualizar preços": every item the catalogue still prices takes its price, texts and the
// catalogue's edition, in one change that undo() takes back. Returns the number of prices changed.
std::size_t updatePrices(Budget& budget, const RepriceComparison& comparison);

} // namespace qelm::budget
