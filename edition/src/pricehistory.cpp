/*
 * Gathers the price of one item across several catalogue editions, oldest first. The path overload
 * opens every file and hands pointers to the connection overload, which skips catalogues without
 * an identity, looks the code up in each, and sorts with isEarlier.
 */
#include <edition/pricehistory.h>

#include <edition/cataloguefile.h>

#include <algorithm>

namespace qelm::edition {

std::vector<PricePoint> priceHistory(const std::vector<sqlite::Connection*>& catalogues, ItemTable table,
                                     std::string_view codigo) {
    std::vector<PricePoint> points;
    for (sqlite::Connection* db : catalogues)
        if (std::optional<Identity> identity = readIdentity(*db))
            points.push_back({std::move(*identity), findItem(*db, table, codigo)});
    // A stable sort keeps the input order of editions with the same month and number.
    std::stable_sort(points.begin(), points.end(),
                     [](const PricePoint& a, const PricePoint& b) { return isEarlier(a.edicao, b.edicao); });
    return points;
}

std::vector<PricePoint> priceHistory(const std::vector<std::filesystem::path>& catalogues, ItemTable table,
                                     std::string_view codigo) {
    std::vector<sqlite::Connection> open;
    open.reserve(catalogues.size());
    for (const std::filesystem::path& file : catalogues)
        open.push_back(openCatalogue(file));
    std::vector<sqlite::Connection*> pointers;
    for (sqlite::Connection& db : open)
        pointers.push_back(&db);
    return priceHistory(pointers, table, codigo);
}

} // namespace qelm::edition
