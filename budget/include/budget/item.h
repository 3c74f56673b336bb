#pragma once

#include <budget/decimal.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace qelm::budget {

// One service of a budget: what the catalogue said of it when its price was taken, and the quantity.
struct Item {
    std::string code;          // codigo in the price table: group (2), subgroup prefix (4), item
    std::string description;   // servicos
    std::string unit;          // unidade
    std::string group;         // the group's name (diretorios.descricao)
    std::string subgroup;      // the subgroup's name (subdiretorios.descricao)
    Cents price = 0;           // unit price
    std::int64_t quantity = 0; // in 10^-kQuantityPlaces units
    std::size_t edition = 0;   // index into the budget's editions: where the price came from

    // Items are grouped by the first two characters of their code (group) and the first four (subgroup).
    [[nodiscard]] std::string_view groupCode() const { return std::string_view(code).substr(0, 2); }
    [[nodiscard]] std::string_view subgroupCode() const { return std::string_view(code).substr(0, 4); }
};

// The largest quantity: 999.999.999,9999.
inline constexpr std::int64_t kMaxQuantity = 9'999'999'999'999;

// A quantity typed as a Brazilian reader writes it ("1.234,5"); throws BudgetError saying why it is none,
// the text quoted (cut short when long).
std::int64_t parseQuantity(std::string_view text);
// "1.234,5", "12", "0,0001".
std::string quantityText(std::int64_t quantity);

// A BDI rate typed in percent ("25", "25,5", "25,00"), 0 to 100 %; throws BudgetError otherwise.
std::int64_t parseRate(std::string_view text);
// "25,00 %".
std::string rateText(std::int64_t rate);
inline constexpr std::int64_t kMaxRate = 100'00;

// "R$ 1.234,56".
std::string moneyLabel(Cents cents);

} // namespace qelm::budget
