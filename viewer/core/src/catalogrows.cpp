/*
 * Reads the catalogue's subgroup and document rows into plain structs, turning numeric IDs into
 * integer join keys and grouping documents by the key of their subgroup. Text comparisons fold
 * only ASCII letters, matching the engine's NOCASE collation, so sorts in memory agree with the
 * code index. A subgroup's first price code comes from the kFirstPriceColumn subquery while its
 * rows are read. Prefixes that this range cannot serve are looked up with one statement each,
 * after the subgroup recordset is closed.
 */
#include <viewer/catalogrows.h>

#include <viewer/text.h>

#include <algorithm>
#include <cmath>

namespace qelm::viewer {

namespace {

// Only A to Z are folded; the bytes of accented letters stay as they are, as under NOCASE.
char foldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAsciiLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A prefix of four letters or digits: its price list is exactly the range of
// the code index that kFirstPriceColumn searches. Any other prefix (shorter,
// accented, or holding a pattern character) goes through the list statement.
bool plainPricePrefix(std::string_view codigo) {
    // For example "MP01" qualifies, while "MP0" is too short and "M_01" holds a character that is
    // neither a letter nor a digit.
    if (codigo.size() < 4)
        return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (!isAsciiLetterOrDigit(codigo[i]))
            return false;
    return true;
}

std::string textOf(const com::Variant& value) {
    return value.isNull() ? std::string() : value.toString();
}

std::optional<std::string> optionalText(const com::Variant& value) {
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

DocumentKind kindOf(const com::Variant& value) {
    if (value.isNull())
        return DocumentKind::None;
    const std::string tipo = value.toString();
    // The type is compared ignoring ASCII case, so "et" is also a specification. Any other
    // non-null type is Other.
    if (nocaseEquals(tipo, "ET"))
        return DocumentKind::Spec;
    if (nocaseEquals(tipo, "DP"))
        return DocumentKind::Drawing;
    return DocumentKind::Other;
}

} // namespace

// Codes from the prefix up to the prefix with its last character raised, as
// the code index (COLLATE NOCASE, which compares ASCII letters in lower case)
// orders them; the heading row (prefix and "00") left out.
const char* const kFirstPriceColumn =
    "(SELECT p.codigo FROM tabela_precos p WHERE p.codigo >= substr(s.codigo, 1, 4) "
    "AND p.codigo < substr(s.codigo, 1, 3) & char(unicode(lower(substr(s.codigo, 4, 1))) + 1) "
    "AND substr(p.codigo, 5) <> '00' ORDER BY p.codigo LIMIT 1) AS primeiro_preco";

std::optional<std::int64_t> joinKey(const com::Variant& value) {
    // Only a finite whole number gives a key: 3.0 becomes 3, while 3.5, null, empty or a
    // non-numeric value give none.
    if (value.isNull() || value.isEmpty() || !value.isNumeric())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number)
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

namespace {

bool comesBeforeByCode(const DocumentRow& a, const DocumentRow& b);

} // namespace

// Compares byte by byte after folding, as unsigned values, so bytes of 0x80 and above sort after
// ASCII. "mp02" against "MP01" gives '2' minus '1', which is 1. A proper prefix comes first.
int nocaseCompare(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int x = static_cast<unsigned char>(foldAscii(a[i]));
        const int y = static_cast<unsigned char>(foldAscii(b[i]));
        if (x != y)
            return x - y;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

namespace {

bool comesBeforeByCode(const DocumentRow& a, const DocumentRow& b) {
    // Null codes sort first. Equal codes fall back to the numeric key, so the order does not
    // depend on std::sort, which is not stable.
    if (a.codigoNull != b.codigoNull)
        return a.codigoNull;
    const int order = a.codigoNull ? 0 : nocaseCompare(a.codigo, b.codigo);
    return order != 0 ? order < 0 : a.key < b.key;
}

} // namespace

void sortByCode(std::vector<const DocumentRow*>& documents) {
    std::sort(documents.begin(), documents.end(),
              [](const DocumentRow* a, const DocumentRow* b) { return comesBeforeByCode(*a, *b); });
}

// Sorts types from highest to lowest, e.g. "TP" before "ET", with documents that have no type last
// and ties broken by ascending key.
void sortByTypeDescending(std::vector<const DocumentRow*>& documents) {
    std::sort(documents.begin(), documents.end(), [](const DocumentRow* a, const DocumentRow* b) {
        // Null sorts last in descending order.
        const bool nullA = a->kind == DocumentKind::None, nullB = b->kind == DocumentKind::None;
        if (nullA != nullB)
            return nullB;
        const int order = nullA ? 0 : nocaseCompare(a->tipo, b->tipo);
        return order != 0 ? order > 0 : a->key < b->key;
    });
}

bool nocaseEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    return true;
}

std::optional<std::string> firstPriceByStatement(Catalog& catalog, const std::string& prefix) {
    // Takes the code of the first row returned, leaving out the prefix's heading row. No row gives
    // no price.
    dao::Recordset prices =
        catalog.query("SELECT * FROM tabela_precos WHERE codigo LIKE ? AND codigo <> ?", {prefix + "*", prefix + "00"});
    if (prices.Eof())
        return std::nullopt;
    return fieldText(prices, "codigo");
}

// eachRow runs while the recordset still stands on the row just read, so a caller can read extra
// columns. The statement must supply ID, ID_DIR, codigo, descricao, materiais and primeiro_preco.
std::vector<SubgroupRow> readSubgroups(Catalog& catalog, std::string_view sql, const std::vector<com::Variant>& params,
                                       const std::function<void(const dao::Recordset&)>& eachRow) {
    std::vector<SubgroupRow> rows;
    std::vector<std::size_t> irregular;
    dao::Recordset rs = catalog.query(sql, params);
    // Columns found once by name, then read on every row.
    const dao::Field id = rs.Fields("ID"), idDir = rs.Fields("ID_DIR"), codigo = rs.Fields("codigo"),
                     descricao = rs.Fields("descricao"), materiais = rs.Fields("materiais"),
                     firstPrice = rs.Fields("primeiro_preco");
    for (; !rs.Eof(); rs.MoveNext()) {
        SubgroupRow row;
        row.id = id.Value();
        row.key = joinKey(row.id);
        row.groupKey = joinKey(idDir.Value());
        row.codigo = textOf(codigo.Value());
        row.descricao = textOf(descricao.Value());
        row.materiais = numberOf(materiais.Value());
        // An irregular prefix's position is kept and its price is looked up only after the loop,
        // so no second statement runs while this recordset is open.
        if (plainPricePrefix(row.codigo))
            row.firstPrice = optionalText(firstPrice.Value());
        else
            irregular.push_back(rows.size());
        rows.push_back(std::move(row));
        if (eachRow)
            eachRow(rs);
    }
    rs.Close();
    // The prefix is the code's first four characters, as text::left takes them.
    for (std::size_t at : irregular)
        rows[at].firstPrice = firstPriceByStatement(catalog, text::left(rows[at].codigo, 4));
    return rows;
}

DocumentsBySubgroup readDocuments(Catalog& catalog, std::string_view sql, const std::vector<com::Variant>& params,
                                  DocumentOrder order) {
    DocumentsBySubgroup documents;
    dao::Recordset rs = catalog.query(sql, params);
    const dao::Field id = rs.Fields("ID"), idSub = rs.Fields("ID_SUB"), codigo = rs.Fields("codigo"),
                     descricao = rs.Fields("descricao"), nome = rs.Fields("nome"), caminho = rs.Fields("caminho"),
                     tipo = rs.Fields("tipo");
    for (; !rs.Eof(); rs.MoveNext()) {
        std::optional<std::int64_t> subgroup = joinKey(idSub.Value());
        // A row whose ID_SUB is not a whole number belongs to no subgroup and is dropped.
        if (!subgroup)
            continue;
        const com::Variant key = id.Value(), code = codigo.Value(), type = tipo.Value();
        std::vector<DocumentRow>& list = documents[*subgroup];
        // A subgroup has a handful of documents: room for them at once rather than growing step by step.
        if (list.empty())
            list.reserve(8);
        // A key that is not a whole number is stored as 0 beside its text.
        list.push_back({textOf(key), joinKey(key).value_or(0), code.isNull(), textOf(code), textOf(descricao.Value()),
                        textOf(nome.Value()), textOf(caminho.Value()), textOf(type), kindOf(type)});
    }
    // Otherwise each list keeps the order the statement returned.
    if (order == DocumentOrder::ByCode)
        for (auto& [subgroup, list] : documents)
            std::sort(list.begin(), list.end(), comesBeforeByCode);
    return documents;
}

const std::vector<DocumentRow>& documentsOf(const DocumentsBySubgroup& documents, const SubgroupRow& subgroup) {
    // A subgroup with no key or no documents gets a shared static empty list, so the reference
    // returned outlives the call.
    static const std::vector<DocumentRow> kNone;
    if (!subgroup.key)
        return kNone;
    auto found = documents.find(*subgroup.key);
    return found == documents.end() ? kNone : found->second;
}

} // namespace qelm::viewer
