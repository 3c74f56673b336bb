#pragma once

// A service's or material's price across the editions a server holds.

#include <edition/identity.h>
#include <edition/items.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace qelm::edition {

struct PricePoint {
    Identity edicao;
    std::optional<Item> item; // nothing where the edition has no row of the code
};

// One point per catalogue that carries an identity (the others are left out), oldest first
// (isEarlier). Throws EditionError for a file that cannot be read.
std::vector<PricePoint> priceHistory(const std::vector<std::filesystem::path>& catalogues, ItemTable table,
                                     std::string_view codigo);

// The same over catalogues already open.
std::vector<PricePoint> priceHistory(const std::vector<sqlite::Connection*>& catalogues, ItemTable table,
                                     std::string_view codigo);

} // namespace qelm::edition
