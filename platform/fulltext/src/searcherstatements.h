#pragma once

// What the parts of the Searcher share: its prepared statements and the checks of their runs.

#include <fulltext/searcher.h>

#include "wordtokens.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace qelm::fulltext {

// A document's place, for the searches limited to a kind or a group.
struct DocumentPlace {
    std::string type;      // arquivos.tipo
    std::string groupCode; // diretorios.codigo
};

struct Searcher::Statements {
    sqlite::Statement pages;
    sqlite::Statement titles;
    sqlite::Statement snippet;
    sqlite::Statement document;
    sqlite::Statement matchingPages;        // rowids only
    std::optional<sqlite::Statement> forms; // null: an index made without the stems
    std::optional<sqlite::Statement> rows;  // null: an index made without the price and materials rows
    std::optional<sqlite::Statement> groupRows;
    std::optional<sqlite::Statement> rowDetail;
    sqlite::Statement subgroup;
    sqlite::Statement titleSuggestions;
    std::optional<sqlite::Statement> rowSuggestions;
    sqlite::Statement places; // every document's type and group
    WordTokens words;
    // Read on the first search limited to a kind or a group.
    std::optional<std::unordered_map<std::int64_t, DocumentPlace>> placeOf;
};

// SELECT ID, tipo, group code of every document.
extern const std::string kPlacesSql;

void checkStep(const sqlite::Connection& db, int code);
sqlite::Statement preparedStatement(sqlite::Connection& db, const std::string& text);

// The page that shows a row of the price table (by its code, the subgroup's code when known) or
// of the materials table: RowHit::pageLink.
std::string servicePageLink(std::string_view rowCode, std::string_view subgroupCode);
std::string materialPageLink(std::string_view materialCode);

// A price column as the pages show it: the money form of a number, text as stored, "" for Null.
std::string priceColumnText(const sqlite::Statement& statement, int column);

} // namespace qelm::fulltext
