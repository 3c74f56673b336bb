/*
 * Reads service prices from a SQLite catalogue opened read-only. The constructor checks the file
 * and the price table, reads the edition, notes whether the group and subgroup tables exist, and
 * prepares one persistent lookup that service resets, binds and steps for each code. service fills
 * an Item with description, unit, and group and subgroup names, cached per code in m_groups and
 * m_subgroups, then sorts the price into a status. item turns any status other than Found into a
 * BudgetError.
 */
#include <budget/pricecatalogue.h>

#include <budget/error.h>

#include <viewer/moneytext.h>

#include <sqlite/statement.h>

namespace qelm::budget {

namespace {

// SQL NULL reads as an empty string.
std::string textColumn(sqlite::Statement& statement, int column) {
    return statement.columnType(column) == SQLITE_NULL ? std::string() : statement.columnText(column);
}

bool hasTable(sqlite::Connection& db, std::string_view table) {
    sqlite::Statement query;
    // COLLATE NOCASE makes the table name match regardless of ASCII case.
    if (db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", query) != SQLITE_OK)
        throw BudgetError("o catálogo " + db.file().string() + " não pode ser lido: " + db.errorMessage());
    query.bindText(1, table);
    return query.step() == SQLITE_ROW;
}

// One text value of a query with one bound code, or empty.
std::string firstText(sqlite::Connection& db, const char* sql, std::string_view value) {
    sqlite::Statement query;
    if (db.prepare(sql, query) != SQLITE_OK)
        return {};
    query.bindText(1, value);
    return query.step() == SQLITE_ROW ? textColumn(query, 0) : std::string();
}

} // namespace

// Found gives an empty string. TextPrice cuts the price text to 40 bytes; BadPrice shows it whole.
std::string ServiceLookup::problem() const {
    switch (status) {
    case Status::Found:
        return {};
    case Status::Missing:
        return "o serviço " + item.code + " não existe no catálogo";
    case Status::NullPrice:
        return "o serviço " + item.code + " não tem preço no catálogo";
    case Status::TextPrice:
        return "o preço do serviço " + item.code + " no catálogo não é um número: \"" + priceText.substr(0, 40) + "\"";
    case Status::BadPrice:
        return "o preço do serviço " + item.code + " no catálogo (" + priceText + ") não serve a um orçamento";
    }
    return {};
}

// Only the first row is read. A missing table, a failed prepare or an empty table all give
// nullopt, and the number is kept only when stored as an integer.
std::optional<Edition> readEdition(sqlite::Connection& db) {
    if (!hasTable(db, "edicao"))
        return std::nullopt;
    sqlite::Statement query;
    if (db.prepare("SELECT titulo, numero, referencia, publicacao FROM edicao LIMIT 1", query) != SQLITE_OK ||
        query.step() != SQLITE_ROW)
        return std::nullopt;
    Edition edition;
    edition.title = textColumn(query, 0);
    if (query.columnType(1) == SQLITE_INTEGER)
        edition.number = query.columnInt64(1);
    edition.reference = textColumn(query, 2);
    edition.published = textColumn(query, 3);
    return edition;
}

PriceCatalogue::PriceCatalogue(const std::filesystem::path& file) : m_file(file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw BudgetError("o catálogo " + file.string() + " não existe");
    if (m_db.open(file, SQLITE_OPEN_READONLY) != SQLITE_OK)
        throw BudgetError("o catálogo " + file.string() + " não pode ser aberto: " + m_db.errorMessage());
    // Waits up to 5000 ms for a lock held by another connection before a query fails.
    m_db.setBusyTimeout(5000);
    if (!hasTable(m_db, "tabela_precos"))
        throw BudgetError(file.string() + " não é um catálogo: não tem a tabela de preços (tabela_precos)");
    m_edition = readEdition(m_db).value_or(Edition{});
    m_hasGroups = hasTable(m_db, "diretorios");
    m_hasSubgroups = hasTable(m_db, "subdiretorios");
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times.
    if (m_db.prepare("SELECT codigo, servicos, unidade, preco FROM tabela_precos WHERE codigo = ? LIMIT 1", m_lookup,
                     SQLITE_PREPARE_PERSISTENT) != SQLITE_OK)
        throw BudgetError("o catálogo " + file.string() + " não pode ser lido: " + m_db.errorMessage());
}

ServiceLookup PriceCatalogue::service(std::string_view code) {
    ServiceLookup lookup;
    lookup.item.code = std::string(code);
    sqlite::Statement& query = m_lookup;
    // The early returns and the throw below leave the statement unreset, so each call resets it
    // before binding.
    query.reset();
    query.bindText(1, code);
    const int stepped = query.step();
    // With no row, the lookup keeps its default status and the code as given.
    if (stepped == SQLITE_DONE)
        return lookup;
    if (stepped != SQLITE_ROW)
        throw BudgetError("o catálogo " + m_file.string() + " não pode ser lido: " + m_db.errorMessage());
    Item& item = lookup.item;
    // The code is replaced by the value stored in the catalogue.
    item.code = textColumn(query, 0);
    item.description = textColumn(query, 1);
    item.unit = textColumn(query, 2);
    item.group = groupName(item.groupCode());
    item.subgroup = subgroupName(item.subgroupCode());
    // The type is read before columnText, because SQLite may convert the stored value once its
    // text is fetched.
    const int type = query.columnType(3);
    lookup.priceText = textColumn(query, 3);
    // Empty text counts as no price. Any other text, such as "12,50", is TextPrice; only integers
    // and floats are converted.
    if (type == SQLITE_NULL || (type == SQLITE_TEXT && lookup.priceText.empty())) {
        lookup.status = ServiceLookup::Status::NullPrice;
    } else if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
        lookup.status = ServiceLookup::Status::TextPrice;
    } else {
        // The cents the price table shows for this price, so that a budget agrees with the page.
        const std::optional<std::int64_t> cents = viewer::roundedCents(query.columnDouble(3));
        // A missing conversion or cents outside [0, kMaxCents] gives BadPrice, and the price is
        // then set to the converted value or 0.
        lookup.status = cents && *cents >= 0 && *cents <= kMaxCents ? ServiceLookup::Status::Found
                                                                    : ServiceLookup::Status::BadPrice;
        item.price = cents.value_or(0);
    }
    // Resetting after reading the row ends the statement's read of the database.
    query.reset();
    return lookup;
}

// The quantity is set only on a found service; any other status throws with problem's message.
Item PriceCatalogue::item(std::string_view code, std::int64_t quantity) {
    ServiceLookup lookup = service(code);
    if (lookup.status != ServiceLookup::Status::Found)
        throw BudgetError(lookup.problem());
    lookup.item.quantity = quantity;
    return std::move(lookup.item);
}

// Empty names are cached too, so a code with no group is queried only once.
std::string PriceCatalogue::groupName(std::string_view code) {
    if (auto known = m_groups.find(code); known != m_groups.end())
        return known->second;
    const std::string name = m_hasGroups
                                 ? firstText(m_db, "SELECT descricao FROM diretorios WHERE codigo = ? LIMIT 1", code)
                                 : std::string();
    m_groups.emplace(std::string(code), name);
    return name;
}

std::string PriceCatalogue::subgroupName(std::string_view prefix) {
    if (auto known = m_subgroups.find(prefix); known != m_subgroups.end())
        return known->second;
    // The subgroup whose code begins with the prefix; else the title of the prefix's heading row.
    std::string pattern;
    for (char c : prefix) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    std::string name =
        m_hasSubgroups
            ? firstText(m_db,
                        "SELECT descricao FROM subdiretorios WHERE codigo LIKE ? ESCAPE '\\' ORDER BY codigo LIMIT 1",
                        pattern + "%")
            : std::string();
    // The heading row's code is the prefix followed by "00".
    if (name.empty())
        name =
            firstText(m_db, "SELECT servicos FROM tabela_precos WHERE codigo = ? LIMIT 1", std::string(prefix) + "00");
    // The result is cached even when both queries gave nothing.
    m_subgroups.emplace(std::string(prefix), name);
    return name;
}

} // namespace qelm::budget
