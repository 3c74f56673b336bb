#pragma once

#include <budget/edition.h>
#include <budget/item.h>
#include <budget/totals.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qelm::budget {

// Limits that keep a budget, and any file that claims to be one, to a size the
// programs open at once.
inline constexpr std::size_t kMaxItems = 20'000;
inline constexpr std::size_t kMaxCodeBytes = 64;
inline constexpr std::size_t kMaxTextBytes = 4'096;

// A budget (orçamento): services of the price table with quantities, a BDI rate
// on the direct cost, a name and a date. Every change is checked (quantity,
// limits, totals within kMaxCents) and can be undone, the last first; a change
// that fails leaves the budget as it was and throws BudgetError.
class Budget final {
public:
    [[nodiscard]] const std::string& name() const { return m_name; }
    // "AAAA-MM-DD"; empty until set.
    [[nodiscard]] const std::string& date() const { return m_date; }
    [[nodiscard]] std::int64_t rate() const { return m_rate; }
    [[nodiscard]] const std::vector<Item>& items() const { return m_items; }
    [[nodiscard]] const std::vector<Edition>& editions() const { return m_editions; }
    [[nodiscard]] const Edition& editionOf(const Item& item) const { return m_editions.at(item.edition); }
    [[nodiscard]] const Item* find(std::string_view code) const;

    // Adds an item whose price came from edition (item.edition is set here). An item of the
    // same code is refused: "o serviço ... já está no orçamento ...".
    void add(Item item, const Edition& edition);
    void setQuantity(std::string_view code, std::int64_t quantity);
    void remove(std::string_view code);
    void setRate(std::int64_t rate);
    void setName(std::string name);
    void setDate(std::string date);
    // Replaces items in one change (a re-pricing): each pair is the index of an item and
    // what it becomes, with the edition its price now comes from.
    void replaceItems(const std::vector<std::pair<std::size_t, Item>>& changed, const Edition& edition);

    [[nodiscard]] bool canUndo() const { return !m_undo.empty(); }
    // Takes back the last change; false when there is none.
    bool undo();
    // Whether anything changed since the last markSaved() (or since it was made or read).
    [[nodiscard]] bool isModified() const { return m_modified; }
    void markSaved() { m_modified = false; }

    [[nodiscard]] Totals totals() const { return computeTotals(m_items, m_rate); }
    [[nodiscard]] std::vector<AbcRow> abcCurve() const { return budget::abcCurve(m_items, totals()); }

    // The file reader's way in: a whole budget at once, checked as add() checks it. Editions
    // that no item uses are dropped. Throws BudgetError naming the first item that does not fit.
    static Budget fromParts(std::string name, std::string date, std::int64_t rate, std::vector<Edition> editions,
                            std::vector<Item> items);

private:
    struct Step {
        enum class Kind { Added, Removed, Replaced, Rate, Name };
        Kind kind = Kind::Added;
        std::vector<std::pair<std::size_t, Item>> items; // Removed: the item and its place; Replaced: before
        std::int64_t rate = 0;
        std::string name;
    };

    [[nodiscard]] std::size_t indexOf(std::string_view code) const;
    std::size_t editionIndex(const Edition& edition);
    void record(Step step);
    void checkTotals();

    std::string m_name;
    std::string m_date;
    std::int64_t m_rate = 0;
    std::vector<Item> m_items;
    std::vector<Edition> m_editions;
    std::vector<Step> m_undo;
    bool m_modified = false;
};

// Throws BudgetError unless the item's texts, quantity and price are within the limits above
// (valid UTF-8, no zero byte, a code of 1 to kMaxCodeBytes bytes, a quantity and price not negative).
void checkItem(const Item& item);
// The same for the texts of an edition.
void checkEdition(const Edition& edition);
// "AAAA-MM-DD", or empty.
bool isDate(std::string_view date);

} // namespace qelm::budget
