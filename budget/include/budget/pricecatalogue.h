#pragma once

#include <budget/decimal.h>
#include <budget/edition.h>
#include <budget/item.h>

#include <sqlite/connection.h>
#include <sqlite/statement.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qelm::budget {

// What the price table says of one service code.
struct ServiceLookup {
    enum class Status {
        Found,     // a number, whole cents after rounding as the pages round it
        Missing,   // no row of that code
        NullPrice, // the row has no price (Null or empty text)
        TextPrice, // the price is text that is no number ("a combinar")
        BadPrice,  // a number no budget takes: negative or beyond kMaxCents
    };
    Status status = Status::Missing;
    Item item;             // code (as the catalogue writes it), texts and price; quantity 0
    std::string priceText; // the price as stored, for the messages of TextPrice and BadPrice

    // Why the service cannot go into a budget ("o serviço 010203 não existe no catálogo", ...); empty for Found.
    [[nodiscard]] std::string problem() const;
};

// The catalogue file's price table, groups and edition, read only. Codes and texts
// reach SQLite as bound values.
class PriceCatalogue final {
public:
    // Throws BudgetError when the file cannot be opened or has no price table.
    explicit PriceCatalogue(const std::filesystem::path& file);

    [[nodiscard]] const Edition& edition() const { return m_edition; }
    [[nodiscard]] const std::filesystem::path& file() const { return m_file; }
    ServiceLookup service(std::string_view code);
    // The service, ready to add with the quantity; throws BudgetError with problem() otherwise.
    Item item(std::string_view code, std::int64_t quantity);

private:
    std::string groupName(std::string_view code);
    std::string subgroupName(std::string_view prefix);

    std::filesystem::path m_file;
    sqlite::Connection m_db;
    sqlite::Statement m_lookup; // prepared once: a re-pricing looks up every item
    bool m_hasGroups = false;
    bool m_hasSubgroups = false;
    Edition m_edition;
    std::map<std::string, std::string, std::less<>> m_groups;
    std::map<std::string, std::string, std::less<>> m_subgroups;
};

// The catalogue's edition from its table `edicao` (titulo, numero, referencia 'AAAA-MM',
// publicacao; the first row), or nullopt for a catalogue without it.
std::optional<Edition> readEdition(sqlite::Connection& db);

} // namespace qelm::budget
