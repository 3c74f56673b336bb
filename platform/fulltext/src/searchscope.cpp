/*
 * Turns a kind's name into a Kind and decides whether a document falls within a search's kind and
 * group. inScope reads every document's type and group code on its first call, into
 * Statements::placeOf. Later calls are answered from that map.
 */
#include <fulltext/searcher.h>

#include "searcherstatements.h"

#include <text/lettercase.h>

namespace qelm::fulltext {

// The LEFT JOINs keep documents that have no subgroup or group, so every document is listed.
const std::string kPlacesSql = R"(
SELECT a.ID, a.tipo, d.codigo
FROM arquivos a
LEFT JOIN subdiretorios s ON s.ID = a.ID_SUB
LEFT JOIN diretorios d ON d.ID = s.ID_DIR)";

namespace {

// Lower case, and the accents of the kinds' names taken out.
std::string plainName(std::string_view name) {
    std::string plain;
    const std::string lower = text::lowerCase(name);
    for (std::size_t at = 0; at < lower.size(); ++at) {
        const std::string_view rest = std::string_view(lower).substr(at);
        // ç and õ take two bytes in UTF-8, and the extra ++at skips the second one: "Preços"
        // becomes "precos".
        if (rest.starts_with("ç")) {
            plain += 'c';
            ++at;
        } else if (rest.starts_with("õ")) {
            plain += 'o';
            ++at;
        } else {
            plain += lower[at];
        }
    }
    return plain;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && text::equalsIgnoringAsciiCase(text.substr(0, start.size()), start);
}

} // namespace

Kind kindNamed(std::string_view name) {
    const std::string plain = plainName(name);
    if (plain == "especificacoes")
        return Kind::Specifications;
    if (plain == "desenhos")
        return Kind::Drawings;
    if (plain == "precos")
        return Kind::Prices;
    if (plain == "materiais")
        return Kind::Materials;
    if (plain == "manuais")
        return Kind::Manuals;
    // Any other name searches every kind.
    return Kind::All;
}

bool Searcher::inScope(std::int64_t documentId, const SearchOptions& options) const {
    Statements& statements = *m_statements;
    // The place map is built once, even from this const method, because Statements is reached
    // through a pointer. A document missing from the map is outside every scope.
    if (!statements.placeOf) {
        std::unordered_map<std::int64_t, DocumentPlace> places;
        sqlite::Statement& read = statements.places;
        sqlite::StatementRun run(&read);
        int code;
        while ((code = read.step()) == SQLITE_ROW)
            places[read.columnInt64(0)] = {read.columnText(1), read.columnText(2)};
        checkStep(m_db, code);
        statements.placeOf = std::move(places);
    }
    const auto found = statements.placeOf->find(documentId);
    if (found == statements.placeOf->end())
        return false;
    const DocumentPlace& place = found->second;
    if (!options.groupCode.empty() && !text::equalsIgnoringAsciiCase(place.groupCode, options.groupCode))
        return false;
    switch (options.kind) {
    case Kind::All:
        return true;
    case Kind::Specifications:
        return text::equalsIgnoringAsciiCase(place.type, "ET");
    case Kind::Drawings:
        return text::equalsIgnoringAsciiCase(place.type, "DP");
    case Kind::Prices:
        return text::equalsIgnoringAsciiCase(place.type, "TP");
    case Kind::Manuals:
        // Manuals are told apart by their group code, not by their type.
        return startsWithIgnoringCase(place.groupCode, "MO");
    case Kind::Materials:
        // Materials are rows, not documents, so no document is in that scope.
        return false;
    }
    return false;
}

} // namespace qelm::fulltext
