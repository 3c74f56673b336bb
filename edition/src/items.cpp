#include <edition/items.h>

#include <edition/cataloguefile.h>
#include <edition/error.h>

#include <text/lettercase.h>
#include <text/money.h>

#include <algorithm>

namespace qelm::edition {

namespace {

Price priceOf(const sqlite::Statement& row, int column) {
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

std::string selectItems(ItemTable table) {
    return "SELECT codigo, " + std::string(descriptionColumn(table)) + ", unidade, preco FROM " +
           std::string(catalogueTableName(table));
}

Item itemOf(const sqlite::Statement& row) {
    Item item;
    item.codigo = row.columnText(0);
    item.descricao = row.columnText(1);
    item.unidade = row.columnText(2);
    item.preco = priceOf(row, 3);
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

std::string codeKey(std::string_view codigo) {
    return text::asciiUpperCase(codigo);
}

ItemList readItems(sqlite::Connection& db, ItemTable table) {
    struct Row {
        std::string key;
        Item item;
    };
    std::vector<Row> rows;
    sqlite::Statement select = prepare(db, selectItems(table) + " ORDER BY rowid");
    while (step(db, select)) {
        Item item = itemOf(select);
        std::string key = codeKey(item.codigo);
        rows.push_back({std::move(key), std::move(item)});
    }
    // Stable: of the rows of one code, the first stored stays first.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    ItemList list;
    list.items.reserve(rows.size());
    for (std::size_t at = 0; at < rows.size();) {
        std::size_t end = at + 1;
        while (end < rows.size() && rows[end].key == rows[at].key)
            ++end;
        if (end - at > 1)
            list.repeated.push_back({rows[at].item.codigo, static_cast<int>(end - at)});
        list.items.push_back(std::move(rows[at].item));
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
