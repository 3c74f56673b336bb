/*
 * Keeps a budget's items, BDI rate and name consistent under change. Each mutator checks its
 * input, applies the change, then recomputes the totals so that computeTotals can throw, and puts
 * the old state back before rethrowing. Each successful change except setDate pushes a Step
 * through record, which caps the history and marks the budget modified; undo pops the last Step
 * and reverses it by its kind. Items refer to editions by index, and editionIndex shares an equal
 * edition instead of storing it twice. fromParts builds a whole budget from a file's parts with
 * the same checks and drops editions no item cites.
 */
#include <budget/budget.h>

#include <budget/error.h>

#include <algorithm>

namespace qelm::budget {

namespace {

// At most this many steps are kept; record drops the oldest when one more arrives.
constexpr std::size_t kUndoSteps = 100;

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte sets the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
        // 11110xxx is 4; a continuation byte or 0xF8 and above gives 0. For example, 0xC3 >> 5 is
        // 6, so 0xC3 starts two bytes.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The length test refuses a sequence cut off at the end of the text; lead bytes 0xC0 and
        // 0xC1 and any lead above 0xF4 are refused too.
        if (length == 0 || i + length > text.size() || (length == 2 && c < 0xC2) || (length == 4 && c > 0xF4))
            return false;
        // Every byte after the lead must be 10xxxxxx.
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

void checkText(std::string_view text, std::size_t maxBytes, const std::string& what) {
    if (text.size() > maxBytes)
        throw BudgetError(what + " tem " + std::to_string(text.size()) + " bytes; o máximo é " +
                          std::to_string(maxBytes));
    // The zero byte is tested on its own because isValidUtf8 takes 0x00 as a one-byte sequence.
    if (text.find('\0') != std::string_view::npos || !isValidUtf8(text))
        throw BudgetError(what + " não é texto UTF-8 válido");
}

// A code as messages quote it: control characters (a zero byte would end the message) as '?'.
std::string shownCode(std::string_view code) {
    // The code is cut to kMaxCodeBytes, so even an overlong code gives a short message.
    std::string shown(code.substr(0, kMaxCodeBytes));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    return shown;
}

// Only ASCII letters change, the same folding indexOf uses, so bytes of multibyte characters stay
// as they are.
std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

} // namespace

void checkItem(const Item& item) {
    if (item.code.empty())
        throw BudgetError("um item não tem código");
    checkText(item.code, kMaxCodeBytes, "o código do item \"" + shownCode(item.code) + "\"");
    const std::string named = "o item " + shownCode(item.code);
    checkText(item.description, kMaxTextBytes, "a descrição d" + named.substr(1));
    checkText(item.unit, kMaxTextBytes, "a unidade d" + named.substr(1));
    checkText(item.group, kMaxTextBytes, "o grupo d" + named.substr(1));
    checkText(item.subgroup, kMaxTextBytes, "o subgrupo d" + named.substr(1));
    if (item.quantity < 0 || item.quantity > kMaxQuantity)
        throw BudgetError("a quantidade d" + named.substr(1) + " está fora do intervalo de 0 a " +
                          quantityText(kMaxQuantity));
    if (item.price < 0 || item.price > kMaxCents)
        throw BudgetError("o preço d" + named.substr(1) + " está fora do intervalo de R$ 0,00 a " +
                          moneyLabel(kMaxCents));
    // Its result is discarded. itemTotal throws when quantity × price passes kMaxCents, so an item
    // too large on its own is refused before it joins a budget.
    itemTotal(item);
}

void checkEdition(const Edition& edition) {
    checkText(edition.title, kMaxTextBytes, "o título da edição");
    checkText(edition.reference, kMaxTextBytes, "a referência da edição");
    checkText(edition.published, kMaxTextBytes, "a publicação da edição");
}

// Only the shape is checked: "2026-13-45" passes.
bool isDate(std::string_view date) {
    if (date.empty())
        return true;
    if (date.size() != 10 || date[4] != '-' || date[7] != '-')
        return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (date[i] < '0' || date[i] > '9')
            return false;
    return true;
}

const Item* Budget::find(std::string_view code) const {
    const std::size_t index = indexOf(code);
    // indexOf gives m_items.size() when nothing matches, so any smaller index is a hit.
    return index < m_items.size() ? &m_items[index] : nullptr;
}

std::size_t Budget::indexOf(std::string_view code) const {
    // Codes compare without regard to letter case, as the catalogue compares them.
    const auto sameCode = [code](const Item& item) {
        // The two-range std::equal also compares lengths, so "0102" does not match "010203".
        return std::equal(item.code.begin(), item.code.end(), code.begin(), code.end(), [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
        });
    };
    return static_cast<std::size_t>(std::find_if(m_items.begin(), m_items.end(), sameCode) - m_items.begin());
}

std::size_t Budget::editionIndex(const Edition& edition) {
    // Editions compare field by field, so an equal edition is reused instead of stored again.
    const auto found = std::find(m_editions.begin(), m_editions.end(), edition);
    if (found != m_editions.end())
        return static_cast<std::size_t>(found - m_editions.begin());
    m_editions.push_back(edition);
    return m_editions.size() - 1;
}

void Budget::record(Step step) {
    m_undo.push_back(std::move(step));
    if (m_undo.size() > kUndoSteps)
        m_undo.erase(m_undo.begin());
    m_modified = true;
}

// Only the exception matters: computeTotals throws BudgetError when any amount passes kMaxCents.
void Budget::checkTotals() {
    computeTotals(m_items, m_rate);
}

void Budget::add(Item item, const Edition& edition) {
    checkItem(item);
    checkEdition(edition);
    // find ignores letter case, so "AB01" is refused when "ab01" is there; the message quotes the
    // stored code.
    if (const Item* existing = find(item.code))
        throw BudgetError("o serviço " + existing->code + " já está no orçamento (quantidade " +
                          quantityText(existing->quantity) + "): altere a quantidade dele");
    if (m_items.size() >= kMaxItems)
        throw BudgetError("o orçamento já tem " + std::to_string(kMaxItems) + " itens, o máximo");
    // editionIndex may append an edition; the saved count lets the rollback remove it again.
    const std::size_t editionsBefore = m_editions.size();
    item.edition = editionIndex(edition);
    // The item always goes last, which undo's Added case relies on.
    m_items.push_back(std::move(item));
    try {
        checkTotals();
    } catch (const BudgetError&) {
        m_items.pop_back();
        m_editions.resize(editionsBefore);
        throw;
    }
    record({Step::Kind::Added, {}, 0, {}});
}

void Budget::setQuantity(std::string_view code, std::int64_t quantity) {
    const std::size_t index = indexOf(code);
    if (index == m_items.size())
        throw BudgetError("o serviço " + std::string(code) + " não está no orçamento");
    // Working on a copy lets checkItem see the new quantity before the budget changes.
    Item changed = m_items[index];
    changed.quantity = quantity;
    checkItem(changed);
    // After the swap, changed holds the old item, which the Replaced step keeps as its earlier
    // state.
    std::swap(m_items[index], changed);
    try {
        checkTotals();
    } catch (const BudgetError&) {
        std::swap(m_items[index], changed);
        throw;
    }
    record({Step::Kind::Replaced, {{index, std::move(changed)}}, 0, {}});
}

void Budget::remove(std::string_view code) {
    const std::size_t index = indexOf(code);
    if (index == m_items.size())
        throw BudgetError("o serviço " + std::string(code) + " não está no orçamento");
    // The item is moved into the step together with its index, so that undo can put it back in the
    // same place.
    Step step{Step::Kind::Removed, {{index, std::move(m_items[index])}}, 0, {}};
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    record(std::move(step));
}

void Budget::setRate(std::int64_t rate) {
    if (rate < 0 || rate > kMaxRate)
        throw BudgetError("a taxa de BDI deve estar entre 0,00 % e " + rateText(kMaxRate));
    // The Rate step keeps the earlier rate for undo.
    const std::int64_t before = m_rate;
    m_rate = rate;
    try {
        checkTotals();
    } catch (const BudgetError&) {
        m_rate = before;
        throw;
    }
    record({Step::Kind::Rate, {}, before, {}});
}

void Budget::setName(std::string name) {
    checkText(name, kMaxTextBytes, "o nome do orçamento");
    // After the swap, name holds the previous name, which the Name step keeps.
    std::swap(m_name, name);
    record({Step::Kind::Name, {}, 0, std::move(name)});
}

void Budget::setDate(std::string date) {
    if (!isDate(date))
        throw BudgetError("a data do orçamento deve ser AAAA-MM-DD, não \"" + date.substr(0, 40) + "\"");
    // The date records no step and does not mark the budget modified.
    m_date = std::move(date);
}

void Budget::replaceItems(const std::vector<std::pair<std::size_t, Item>>& changed, const Edition& edition) {
    // An empty list changes nothing and records no step.
    if (changed.empty())
        return;
    // Every item is checked before any is applied.
    for (const auto& [index, item] : changed)
        checkItem(item);
    checkEdition(edition);
    const std::size_t editionsBefore = m_editions.size();
    const std::size_t editionAt = editionIndex(edition);
    Step step{Step::Kind::Replaced, {}, 0, {}};
    for (const auto& [index, item] : changed) {
        // The old item is saved in the step before it is overwritten, for both the rollback and
        // undo.
        step.items.emplace_back(index, m_items.at(index));
        m_items[index] = item;
        // All replaced items cite the one edition index found above.
        m_items[index].edition = editionAt;
    }
    try {
        checkTotals();
    } catch (const BudgetError&) {
        for (auto& [index, before] : step.items)
            m_items[index] = before;
        m_editions.resize(editionsBefore);
        throw;
    }
    record(std::move(step));
}

bool Budget::undo() {
    if (m_undo.empty())
        return false;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    switch (step.kind) {
    case Step::Kind::Added:
        // Added always appends, and later steps are undone first, so the last item is the one that
        // was added.
        m_items.pop_back();
        break;
    case Step::Kind::Removed:
        // Putting the item back at its recorded index restores the order of the items.
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(step.items.front().first),
                       std::move(step.items.front().second));
        break;
    case Step::Kind::Replaced:
        for (auto& [index, before] : step.items)
            m_items[index] = std::move(before);
        break;
    case Step::Kind::Rate:
        m_rate = step.rate;
        break;
    case Step::Kind::Name:
        m_name = std::move(step.name);
        break;
    }
    // An undo also counts as a change since the last save.
    m_modified = true;
    return true;
}

Budget Budget::fromParts(std::string name, std::string date, std::int64_t rate, std::vector<Edition> editions,
                         std::vector<Item> items) {
    // The count is checked first, so an oversized list fails before any per-item work.
    if (items.size() > kMaxItems)
        throw BudgetError("o orçamento tem " + std::to_string(items.size()) + " itens; o máximo é " +
                          std::to_string(kMaxItems));
    Budget budget;
    checkText(name, kMaxTextBytes, "o nome do orçamento");
    budget.m_name = std::move(name);
    // setDate on the new budget checks the date and records nothing, so the result starts with no
    // undo history and unmodified.
    budget.setDate(std::move(date));
    for (const Edition& edition : editions)
        checkEdition(edition);
    if (rate < 0 || rate > kMaxRate)
        throw BudgetError("a taxa de BDI deve estar entre 0,00 % e " + rateText(kMaxRate));
    budget.m_rate = rate;
    // used marks each edition that some item cites.
    std::vector<std::size_t> used(editions.size(), 0);
    for (const Item& item : items) {
        checkItem(item);
        if (item.edition >= editions.size())
            throw BudgetError("o item " + item.code + " cita uma edição que o arquivo não tem");
        used[item.edition] = 1;
    }
    // Codes once each: sorted copies find a repeated one in n log n, whatever the number of items.
    std::vector<std::string> codes;
    codes.reserve(items.size());
    // Lowered copies make codes that differ only in case count as repeats, as indexOf would treat
    // them as the same.
    for (const Item& item : items)
        codes.push_back(lowered(item.code));
    std::sort(codes.begin(), codes.end());
    if (const auto twice = std::adjacent_find(codes.begin(), codes.end()); twice != codes.end())
        throw BudgetError("o serviço " + *twice + " aparece duas vezes no orçamento");
    // Used editions keep their order and take consecutive indexes: of editions 0, 1 and 2 with
    // only 0 and 2 used, they become 0 and 1, and an item that cited 2 now cites 1.
    std::vector<std::size_t> renumbered(editions.size(), 0);
    for (std::size_t e = 0; e < editions.size(); ++e)
        if (used[e]) {
            renumbered[e] = budget.m_editions.size();
            budget.m_editions.push_back(std::move(editions[e]));
        }
    for (Item& item : items)
        item.edition = renumbered[item.edition];
    budget.m_items = std::move(items);
    // The totals are checked once, over the whole list; a throw discards the local budget.
    budget.checkTotals();
    return budget;
}

} // namespace qelm::budget
