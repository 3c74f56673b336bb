#include <viewer/catalogrows.h>

#include <viewer/text.h>

#include <cmath>

namespace qelm::viewer {

namespace {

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
    if (codigo.size() < 4)
        return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (!isAsciiLetterOrDigit(codigo[i]))
            return false;
    return true;
}

std::optional<std::string> optionalText(const dao::Recordset& rows, std::string_view name) {
    if (fieldIsNull(rows, name))
        return std::nullopt;
    return fieldText(rows, name);
}

DocumentKind kindOf(const dao::Recordset& rows) {
    if (fieldIsNull(rows, "tipo"))
        return DocumentKind::None;
    const std::string tipo = fieldText(rows, "tipo");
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
    if (value.isNull() || value.isEmpty() || !value.isNumeric())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number)
        return std::nullopt;
    return static_cast<std::int64_t>(number);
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
    dao::Recordset prices =
        catalog.query("SELECT * FROM tabela_precos WHERE codigo LIKE ? AND codigo <> ?", {prefix + "*", prefix + "00"});
    if (prices.Eof())
        return std::nullopt;
    return fieldText(prices, "codigo");
}

std::vector<SubgroupRow> readSubgroups(Catalog& catalog, std::string_view sql, const std::vector<com::Variant>& params,
                                       const std::function<void(const dao::Recordset&)>& eachRow) {
    std::vector<SubgroupRow> rows;
    std::vector<std::size_t> irregular;
    for (dao::Recordset rs = catalog.query(sql, params); !rs.Eof(); rs.MoveNext()) {
        SubgroupRow row;
        row.id = fieldValue(rs, "ID");
        row.key = joinKey(row.id);
        row.groupKey = joinKey(fieldValue(rs, "ID_DIR"));
        row.codigo = fieldText(rs, "codigo");
        row.descricao = fieldText(rs, "descricao");
        row.materiais = fieldNumber(rs, "materiais");
        if (plainPricePrefix(row.codigo))
            row.firstPrice = optionalText(rs, "primeiro_preco");
        else
            irregular.push_back(rows.size());
        rows.push_back(std::move(row));
        if (eachRow)
            eachRow(rs);
    }
    for (std::size_t at : irregular)
        rows[at].firstPrice = firstPriceByStatement(catalog, text::left(rows[at].codigo, 4));
    return rows;
}

DocumentsBySubgroup readDocuments(Catalog& catalog, std::string_view sql, const std::vector<com::Variant>& params) {
    DocumentsBySubgroup documents;
    for (dao::Recordset rs = catalog.query(sql, params); !rs.Eof(); rs.MoveNext()) {
        std::optional<std::int64_t> subgroup = joinKey(fieldValue(rs, "ID_SUB"));
        if (!subgroup)
            continue;
        documents[*subgroup].push_back({fieldText(rs, "ID"), fieldText(rs, "codigo"), fieldText(rs, "descricao"),
                                        fieldText(rs, "nome"), fieldText(rs, "caminho"), fieldText(rs, "tipo"),
                                        kindOf(rs)});
    }
    return documents;
}

const std::vector<DocumentRow>& documentsOf(const DocumentsBySubgroup& documents, const SubgroupRow& subgroup) {
    static const std::vector<DocumentRow> kNone;
    if (!subgroup.key)
        return kNone;
    auto found = documents.find(*subgroup.key);
    return found == documents.end() ? kNone : found->second;
}

} // namespace qelm::viewer
