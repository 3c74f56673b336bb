/*
 * Compares each budget item with a price catalogue, records one status and price difference per
 * item, and totals the budget both at its own prices and at the catalogue's. compareWithCatalogue
 * only reads the budget. updatePrices then uses the RepriceComparison it built to replace items
 * with their catalogue versions and stamp them with the catalogue's edition. Rows hold item
 * indices, so a comparison must be applied to the same budget, with the same items, it was built
 * from.
 */
#include <budget/reprice.h>

namespace qelm::budget {

namespace {

// These texts come across from the catalogue along with the price, so a text difference alone
// makes an update worthwhile.
bool sameTexts(const Item& a, const Item& b) {
    return a.code == b.code && a.description == b.description && a.unit == b.unit && a.group == b.group &&
           a.subgroup == b.subgroup;
}

} // namespace

bool RepriceComparison::needsUpdate(const Budget& budget) const {
    // Missing and NoPrice rows carry the budget's own item and are skipped. Any other row needs an
    // update when its price changed, a text differs, or the item's price edition is not the
    // catalogue's. For example, an equal price from a newer edition still returns true.
    for (const RepriceRow& row : rows) {
        if (row.status == RepriceRow::Status::Missing || row.status == RepriceRow::Status::NoPrice)
            continue;
        const Item& item = budget.items()[row.item];
        if (row.status == RepriceRow::Status::Changed || !sameTexts(item, row.updated) ||
            budget.editionOf(item) != edition)
            return true;
    }
    return false;
}

RepriceComparison compareWithCatalogue(const Budget& budget, PriceCatalogue& catalogue) {
    RepriceComparison comparison;
    comparison.edition = catalogue.edition();
    // This copy gets only the catalogue prices, and exists to compute the catalogue totals.
    std::vector<Item> updated = budget.items();
    for (std::size_t i = 0; i < updated.size(); ++i) {
        const Item& item = budget.items()[i];
        RepriceRow row;
        row.item = i;
        row.budgetPrice = item.price;
        // Defaults keep the budget's price and item, so an unfound row has difference 0 and leaves
        // the catalogue total unchanged.
        row.cataloguePrice = item.price;
        row.updated = item;
        const ServiceLookup lookup = catalogue.service(item.code);
        if (lookup.status == ServiceLookup::Status::Found) {
            row.cataloguePrice = lookup.item.price;
            row.updated = lookup.item;
            // Only texts and price come from the catalogue; the budget's quantity stays.
            row.updated.quantity = item.quantity;
            row.status = row.cataloguePrice == row.budgetPrice ? RepriceRow::Status::Same : RepriceRow::Status::Changed;
        } else {
            row.status = lookup.status == ServiceLookup::Status::Missing ? RepriceRow::Status::Missing
                                                                         : RepriceRow::Status::NoPrice;
            row.problem = lookup.problem();
            // Counts both Missing and NoPrice lookups.
            ++comparison.missing;
        }
        if (row.status == RepriceRow::Status::Changed)
            ++comparison.changed;
        // For example, a budget price of 17340 and a catalogue price of 18000 give 660 cents.
        row.difference = row.cataloguePrice - row.budgetPrice;
        updated[i].price = row.cataloguePrice;
        comparison.rows.push_back(std::move(row));
    }
    comparison.budgetTotals = budget.totals();
    // Same BDI rate as the budget, so the two totals differ only by prices.
    comparison.catalogueTotals = computeTotals(updated, budget.rate());
    return comparison;
}

std::size_t updatePrices(Budget& budget, const RepriceComparison& comparison) {
    std::vector<std::pair<std::size_t, Item>> changed;
    // Same rows are included so their texts and edition are refreshed even when the price did not
    // move.
    for (const RepriceRow& row : comparison.rows)
        if (row.status == RepriceRow::Status::Same || row.status == RepriceRow::Status::Changed)
            changed.emplace_back(row.item, row.updated);
    // Nothing in the budget is touched when no row needs an update.
    if (!comparison.needsUpdate(budget))
        return 0;
    budget.replaceItems(changed, comparison.edition);
    // Counts price changes only; it can be 0 after replaceItems ran for text or edition
    // differences.
    return comparison.changed;
}

} // namespace qelm::budget
