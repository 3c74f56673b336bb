#pragma once

// Rows of subgroups and documents read in sets (a whole section or search at
// once) and grouped in memory by the key their parent is joined on.

#include <viewer/catalog.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qelm::viewer {

// A key as an "=" between two key columns matches it: whole numbers only
// (a key of text, a fraction or Null joins nothing).
std::optional<std::int64_t> joinKey(const com::Variant& value);

// Text equality as the catalogue's columns compare it (COLLATE NOCASE: ASCII
// letters without regard to case, every other byte as it is).
bool nocaseEquals(std::string_view a, std::string_view b);
// Text order as the catalogue's columns sort (COLLATE NOCASE): below, equal or above 0.
int nocaseCompare(std::string_view a, std::string_view b);

struct SubgroupRow {
    com::Variant id;
    std::optional<std::int64_t> key;      // ID, as documents join on it
    std::optional<std::int64_t> groupKey; // ID_DIR, as it joins its group
    std::string codigo;
    std::string descricao;
    std::optional<double> materiais;
    // The code of the first row of the subgroup's price list, in the order the
    // price list statement gives it; none when the list is empty.
    std::optional<std::string> firstPrice;
};

// The column of a subgroup statement (alias "s") that gives the first row of
// its price list, for a subgroup whose price prefix is plain (see below): the
// prefix's range of the code index, without its heading row.
extern const char* const kFirstPriceColumn;

// Reads subgroups from a statement whose rows are those of subdiretorios with
// kFirstPriceColumn as "primeiro_preco". A subgroup whose prefix is not four
// letters or digits has its price list looked up by a statement of its own.
// `eachRow`, when given, is called on every row as it is read (for the other
// columns a statement joins in).
std::vector<SubgroupRow> readSubgroups(Catalog& catalog, std::string_view sql,
                                       const std::vector<com::Variant>& params = {},
                                       const std::function<void(const dao::Recordset&)>& eachRow = {});

// The first row of a price prefix's list, by the price list statement itself.
std::optional<std::string> firstPriceByStatement(Catalog& catalog, const std::string& prefix);

enum class DocumentKind {
    None,    // a Null type: in no list
    Spec,    // "ET"
    Drawing, // "DP"
    Other,
};

struct DocumentRow {
    std::string id;
    std::int64_t key = 0; // ID, which orders rows that sort alike
    bool codigoNull = false;
    std::string codigo;
    std::string descricao;
    std::string nome;
    std::string caminho;
    std::string tipo;
    DocumentKind kind = DocumentKind::None;
};

using DocumentsBySubgroup = std::unordered_map<std::int64_t, std::vector<DocumentRow>>;

enum class DocumentOrder {
    AsRead, // the statement's order
    ByCode, // as "ORDER BY codigo ASC" gives them, rows that sort alike in key order
};

// Reads documents (rows of arquivos) and groups them by ID_SUB. A statement
// that picks a few subgroups' documents is best left without ORDER BY (the
// engine might otherwise walk every document in order) and its lists sorted
// here, ByCode.
DocumentsBySubgroup readDocuments(Catalog& catalog, std::string_view sql, const std::vector<com::Variant>& params = {},
                                  DocumentOrder order = DocumentOrder::AsRead);

// Documents in the order "ORDER BY codigo ASC" gives them (Null first, rows
// that sort alike in key order), and in the order of "ORDER BY tipo DESC".
void sortByCode(std::vector<const DocumentRow*>& documents);
void sortByTypeDescending(std::vector<const DocumentRow*>& documents);

// The documents of a subgroup; empty when it has none.
const std::vector<DocumentRow>& documentsOf(const DocumentsBySubgroup& documents, const SubgroupRow& subgroup);

} // namespace qelm::viewer
