#pragma once

#include <budget/decimal.h>
#include <budget/item.h>

#include <cstddef>
#include <string>
#include <vector>

namespace qelm::budget {

// Rounding, once per step and nowhere else: an item's total is quantity × unit price rounded to
// cents half up; subtotals and the direct cost are exact sums of item totals; the BDI amount is
// the direct cost × rate rounded to cents half up; the total is direct cost + BDI amount.

struct SubgroupTotal {
    std::string code; // the four-character prefix
    std::string name;
    Cents subtotal = 0;
    std::vector<std::size_t> items; // indexes into the budget's items, by code
};

struct GroupTotal {
    std::string code; // two characters
    std::string name;
    Cents subtotal = 0;
    std::vector<SubgroupTotal> subgroups; // by code
};

struct Totals {
    std::vector<Cents> itemTotals;  // by item index
    std::vector<GroupTotal> groups; // by code
    Cents direct = 0;
    std::int64_t rate = 0; // BDI in hundredths of a percent
    Cents bdi = 0;
    Cents total = 0;
};

// The total of one item; throws BudgetError when it passes kMaxCents.
Cents itemTotal(const Item& item);
// Every total of a list of items and a BDI rate; throws BudgetError when an amount passes kMaxCents.
Totals computeTotals(const std::vector<Item>& items, std::int64_t rate);

// The ABC curve: items by their share of the direct cost, largest first (ties by code).
// Class A is the fewest items from the top that reach 80 % of the direct cost, B the next
// ones up to 95 %, C the rest: an item is A when the items above it hold less than 80 %,
// B when they hold less than 95 %. Shares and accumulated shares are exact fractions
// rounded half up to hundredths of a percent only for showing.
enum class AbcClass { A, B, C };
char abcLetter(AbcClass abcClass);

struct AbcRow {
    std::size_t item = 0;
    Cents total = 0;
    std::int64_t share = 0;       // hundredths of a percent
    std::int64_t accumulated = 0; // hundredths of a percent, up to and including this item
    AbcClass abcClass = AbcClass::C;
};

std::vector<AbcRow> abcCurve(const std::vector<Item>& items, const Totals& totals);

} // namespace qelm::budget
