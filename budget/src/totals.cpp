/*
 * Turns item quantities and prices into exact cent totals, a group and subgroup breakdown, the BDI
 * surcharge and an ABC curve. All arithmetic is integer, with __int128 intermediates and each
 * result capped at kMaxCents. computeTotals groups items in code order but keeps itemTotals in the
 * items' own order. abcCurve reads those itemTotals and the direct cost, so it needs Totals
 * computed from the same item list.
 */
#include <budget/totals.h>

#include <budget/error.h>

#include <algorithm>
#include <map>
#include <numeric>

namespace qelm::budget {

namespace {

constexpr std::int64_t kQuantityUnit = 10'000; // 10^kQuantityPlaces
constexpr std::int64_t kRateUnit = 10'000;     // 100 % in hundredths of a percent

[[noreturn]] void tooLarge(const std::string& what) {
    throw BudgetError(what + " passa do limite de " + moneyLabel(kMaxCents));
}

// For example, part 250 of whole 1000 gives 2500, that is 25.00 %. A zero whole gives 0 instead of
// dividing.
std::int64_t hundredthsOfPercent(__int128 part, Cents whole) {
    if (whole == 0)
        return 0;
    return static_cast<std::int64_t>(roundedQuotient(part * kRateUnit, whole));
}

} // namespace

Cents itemTotal(const Item& item) {
    // Quantity has four fixed places. For example, 12,345,000 (1234.5) × 17,340 cents / 10,000
    // gives 21,406,230 cents.
    const __int128 total = roundedQuotient(static_cast<__int128>(item.quantity) * item.price, kQuantityUnit);
    if (total > kMaxCents)
        tooLarge("o total do item " + item.code);
    return static_cast<Cents>(total);
}

Totals computeTotals(const std::vector<Item>& items, std::int64_t rate) {
    Totals totals;
    totals.rate = rate;
    totals.itemTotals.reserve(items.size());
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A new group or subgroup starts whenever its code differs from the previous item's in this
    // order.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return items[a].code < items[b].code; });
    // Indexed like items, not like order, so itemTotals[index] below is the item's own total.
    for (const Item& item : items)
        totals.itemTotals.push_back(itemTotal(item));
    __int128 direct = 0;
    for (std::size_t index : order) {
        const Item& item = items[index];
        if (totals.groups.empty() || totals.groups.back().code != item.groupCode())
            totals.groups.push_back({std::string(item.groupCode()), item.group, 0, {}});
        GroupTotal& group = totals.groups.back();
        if (group.subgroups.empty() || group.subgroups.back().code != item.subgroupCode())
            group.subgroups.push_back({std::string(item.subgroupCode()), item.subgroup, 0, {}});
        SubgroupTotal& subgroup = group.subgroups.back();
        subgroup.items.push_back(index);
        direct += totals.itemTotals[index];
        // Every subtotal is at most the direct cost, so one check covers them all.
        if (direct > kMaxCents)
            tooLarge("o custo direto");
        subgroup.subtotal += totals.itemTotals[index];
        group.subtotal += totals.itemTotals[index];
    }
    totals.direct = static_cast<Cents>(direct);
    // Rate is in hundredths of a percent. For example, direct 1,000,000 cents at 2235 gives a BDI
    // of 223,500 cents.
    totals.bdi = static_cast<Cents>(roundedQuotient(direct * rate, kRateUnit));
    if (direct + totals.bdi > kMaxCents)
        tooLarge("o total com BDI");
    totals.total = totals.direct + totals.bdi;
    return totals;
}

char abcLetter(AbcClass abcClass) {
    return abcClass == AbcClass::A ? 'A' : abcClass == AbcClass::B ? 'B' : 'C';
}

std::vector<AbcRow> abcCurve(const std::vector<Item>& items, const Totals& totals) {
    std::vector<AbcRow> rows;
    rows.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        rows.push_back({i, totals.itemTotals[i], 0, 0, AbcClass::C});
    // Largest totals come first; ties go by code so the order is repeatable.
    std::sort(rows.begin(), rows.end(), [&](const AbcRow& a, const AbcRow& b) {
        return a.total != b.total ? a.total > b.total : items[a.item].code < items[b.item].code;
    });
    const __int128 direct = totals.direct;
    __int128 above = 0;
    // The class is chosen before this row's total is added, so the item that crosses 80 % is still
    // A. For example, totals 70, 20 and 10 of 100 give A, A and B. A direct cost of 0 leaves every
    // row C.
    for (AbcRow& row : rows) {
        // above / direct < 80 % without a division: above × 100 < 80 × direct.
        if (above * 100 < direct * 80)
            row.abcClass = AbcClass::A;
        else if (above * 100 < direct * 95)
            row.abcClass = AbcClass::B;
        above += row.total;
        row.share = hundredthsOfPercent(row.total, totals.direct);
        row.accumulated = hundredthsOfPercent(above, totals.direct);
    }
    return rows;
}

} // namespace qelm::budget
