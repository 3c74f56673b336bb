#pragma once

// The priced rows of a catalogue: services (`tabela_precos`) and materials (`tabela_materiais`).

#include <sqlite/connection.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::edition {

enum class ItemTable { Servicos, Materiais };

// "servicos" or "materiais", as the table `mudancas` writes them.
std::string_view itemTableName(ItemTable table);
// The catalogue table and its description column: tabela_precos.servicos, tabela_materiais.material.
std::string_view catalogueTableName(ItemTable table);
std::string_view descriptionColumn(ItemTable table);

// A price column's value: empty (Null), a number, or text (a file made by hand may hold
// "a combinar" or "45,20" in a price column).
struct Price {
    enum class Kind { Null, Number, Text };
    Kind kind = Kind::Null;
    double number = 0;
    std::string text;

    static Price null() { return {}; }
    static Price of(double value) { return {Kind::Number, value, {}}; }
    static Price of(std::string value) { return {Kind::Text, 0, std::move(value)}; }
    bool isNull() const { return kind == Kind::Null; }
    bool operator==(const Price&) const = default;
};

// The price in a column of a row: Null, a number (integer or real) or text.
Price priceOfColumn(const sqlite::Statement& row, int column);

// A price as the pages show it: a number in the money form ("1.234,50"), text as stored, Null empty.
std::string priceText(const Price& price);

struct Item {
    std::string codigo;
    std::string descricao; // Null reads as empty
    std::string unidade;   // Null reads as empty
    Price preco;
};

// The rows of a table, ordered by code without regard to ASCII case (the engine's NOCASE),
// each code once: where a code is repeated, the row stored first is kept (the one a look-up
// by code finds first) and repeated counts the rows of that code.
struct ItemList {
    std::vector<Item> items;
    struct Repeated {
        std::string codigo;
        int rows = 0;
    };
    std::vector<Repeated> repeated;
};
ItemList readItems(sqlite::Connection& db, ItemTable table);

// The row of a code (the first stored, when the code is repeated), or nothing.
std::optional<Item> findItem(sqlite::Connection& db, ItemTable table, std::string_view codigo);

// Codes compared as the engine's NOCASE compares them: ASCII letters folded to lower case,
// then byte by byte. Negative, zero or positive.
int compareCodes(std::string_view a, std::string_view b);

} // namespace qelm::edition
