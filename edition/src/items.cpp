/*
 * Reads a catalogue's services or materials price list, chosen by ItemTable, into Items, and finds
 * single items by code. The three name functions map ItemTable to a table and a description
 * column, which selectItems combines into the single query shape used by readItems and findItem;
 * itemOf reads that query's columns by position. readItems orders codes without regard to letter
 * case through compareCodes, folds each code repeated across rows into its first stored row, and
 * reports the row count of every repeat. Prices keep the type they were stored with: Null, a
 * number or text.
 */
#include <edition/items.h>

#include <edition/cataloguefile.h>
#include <edition/error.h>

#include <text/lettercase.h>
#include <text/money.h>

#include <algorithm>
#include <numeric>

namespace qelm::edition {

namespace {

// The column order here (codigo, description, unidade, preco) is what itemOf's indices 0 to 3 rely
// on.
std::string selectItems(ItemTable table) {
    return "SELECT codigo, " + std::string(descriptionColumn(table)) + ", unidade, preco FROM " +
           std::string(catalogueTableName(table));
}

Item itemOf(const sqlite::Statement& row) {
    Item item;
    item.codigo = row.columnText(0);
    item.descricao = row.columnText(1);
    item.unidade = row.columnText(2);
    item.preco = priceOfColumn(row, 3);
    return item;
}

} // namespace

std::string_view itemTableName(ItemTable table) {
    return table == ItemTable::Servicos ? "servicos" : "materiais";
}

std::string_view catalogueTableName(ItemTable table) {
    return table == ItemTable::Servicos ? "tabela_precos" : "tabela_materiais";
}

std::string_view descriptionColumn(ItemTable table) {
    return table == ItemTable::Servicos ? "servicos" : "material";
}

// INTEGER and FLOAT both become numbers, so 10 and 10.0 are the same price; text and blob columns
// go to the text branch.
Price priceOfColumn(const sqlite::Statement& row, int column) {
    switch (row.columnType(column)) {
    case SQLITE_NULL:
        return Price::null();
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return Price::of(row.columnDouble(column));
    default:
        return Price::of(row.columnText(column));
    }
}

// Null gives empty text, a number is formatted by moneyText (12.5 becomes "12,50" in the tests),
// and a text price is returned as stored.
std::string priceText(const Price& price) {
    switch (price.kind) {
    case Price::Kind::Null:
        return {};
    case Price::Kind::Number:
        return text::moneyText(price.number);
    case Price::Kind::Text:
        break;
    }
    return price.text;
}

// Compares byte by byte after lowercasing, with bytes taken as unsigned: "01a101" and "01A101"
// give 0, and a shorter prefix sorts first, so "0101" comes before "010101".
int compareCodes(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = static_cast<unsigned char>(text::asciiLowerCase(a[i]));
        const unsigned char y = static_cast<unsigned char>(text::asciiLowerCase(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

ItemList readItems(sqlite::Connection& db, ItemTable table) {
    std::vector<Item> rows;
    sqlite::Statement select = prepare(db, selectItems(table) + " ORDER BY rowid");
    while (step(db, select))
        rows.push_back(itemOf(select));
    // By index, stable: of the rows of one code, the first stored stays first.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    auto before = [&](std::size_t a, std::size_t b) { return compareCodes(rows[a].codigo, rows[b].codigo) < 0; };
    // A catalogue is mostly written in code order: then there is nothing to sort.
    if (!std::is_sorted(order.begin(), order.end(), before))
        std::stable_sort(order.begin(), order.end(), before);
    ItemList list;
    list.items.reserve(rows.size());
    // Walks runs of equal codes in sorted order. For rows "A", "b", "a" in rowid order, the order
    // becomes 0, 2, 1; the first run covers "A" and "a", so it records a repeat of "A" with 2 rows
    // and keeps the "A" row.
    for (std::size_t at = 0; at < order.size();) {
        std::size_t end = at + 1;
        while (end < order.size() && compareCodes(rows[order[end]].codigo, rows[order[at]].codigo) == 0)
            ++end;
        Item& first = rows[order[at]];
        if (end - at > 1)
            list.repeated.push_back({first.codigo, static_cast<int>(end - at)});
        // Only the first row of a run is kept; the later rows are dropped after being counted.
        list.items.push_back(std::move(first));
        at = end;
    }
    return list;
}

std::optional<Item> findItem(sqlite::Connection& db, ItemTable table, std::string_view codigo) {
    // The catalogue's codigo columns compare without regard to case (NOCASE); said again here
    // for a file made by hand without it.
    sqlite::Statement select = prepare(db, selectItems(table) + " WHERE codigo = ? COLLATE NOCASE ORDER BY rowid");
    select.bindText(1, codigo);
    if (!step(db, select))
        return std::nullopt;
    return itemOf(select);
}

} // namespace qelm::edition
