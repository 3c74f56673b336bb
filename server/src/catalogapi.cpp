/*
 * Answers the catalogue's JSON API from a read-only SQLite catalogue: one service or material by
 * code, paged lists filtered by prefix, parent group or words, full-text search through a
 * fulltext::Searcher, the catalogue's identity and counts, and the children of a tree node. answer
 * routes a parsed request by its first path segment and the number of segments. Word filters
 * compare folded text with LIKE, through the SQL function qelm_dobra registered on the connection.
 * Lookups by code reuse prepared statements kept in member slots, which EndOfRun rewinds when the
 * answer has been read. Every failure is answered as a JSON object with one "erro" field.
 */
#include <server/catalogapi.h>
#include <server/requesttarget.h>

#include <sqlite/error.h>
#include <text/lettercase.h>
#include <text/utf8.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <optional>
#include <vector>

namespace qelm::server {

namespace {

using Json = nlohmann::json;

// Catalogue text that is not UTF-8 is written with U+FFFD rather than refused.
std::string dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

ApiAnswer ok(const Json& value) {
    return {200, dump(value)};
}

// The base letter of an accented Latin-1 letter (already in lower case); 0 for any other character.
char32_t baseLetter(char32_t c) {
    // kFrom and kTo match position by position (28 letters each), so 'é' finds 'e' and 'ÿ' finds
    // 'y'. Letters outside the list, such as 'æ' or 'ß', give 0 and are kept as they are.
    static constexpr std::u32string_view kFrom = U"àáâãäåçèéêëìíîïñòóôõöøùúûüýÿ";
    static constexpr std::u32string_view kTo = U"aaaaaaceeeeiiiinoooooouuuuyy";
    const std::size_t at = kFrom.find(c);
    return at == std::u32string_view::npos ? 0 : kTo[at];
}

void foldFunction(sqlite3_context* context, int, sqlite3_value** values) {
    // A NULL argument gives NULL. The byte count is read after sqlite3_value_text, so it measures
    // the text that call returned.
    const unsigned char* text = sqlite3_value_text(values[0]);
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    const std::string folded =
        foldForSearch(std::string_view(reinterpret_cast<const char*>(text), sqlite3_value_bytes(values[0])));
    // SQLITE_TRANSIENT makes SQLite copy the text, since folded is freed when the function
    // returns.
    sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// A pattern of LIKE that takes the text literally (with "\" as the escape).
std::string likeLiteral(std::string_view text) {
    // "10%_x" becomes "10\%\_x", which LIKE with ESCAPE '\' matches only literally.
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// A statement's condition and the values bound to its "?", in order.
struct Filter {
    // The first condition brings " WHERE " and each later one " AND ", so where can be appended to
    // a statement as it stands. values keeps the same order as the "?" in it.
    std::string where;
    std::vector<std::string> values;

    void add(std::string condition, std::string value) {
        where += (where.empty() ? " WHERE " : " AND ") + std::move(condition);
        values.push_back(std::move(value));
    }
};

// The words of a search, folded; empty when there are none or too many.
constexpr std::size_t kMaxWords = 10;

// The whole query is folded first and then split on bytes isspace counts as blanks, so "Tubo  PVC"
// gives "tubo" and "pvc".
std::vector<std::string> searchWords(std::string_view query) {
    std::vector<std::string> words;
    const std::string folded = foldForSearch(query);
    std::size_t at = 0;
    while (at < folded.size()) {
        while (at < folded.size() && std::isspace(static_cast<unsigned char>(folded[at])))
            ++at;
        std::size_t end = at;
        while (end < folded.size() && !std::isspace(static_cast<unsigned char>(folded[end])))
            ++end;
        if (end > at)
            words.push_back(folded.substr(at, end - at));
        at = end;
    }
    return words;
}

Json price(const sqlite::Statement& row, int column) {
    // A numeric price is given as a number. A text or NULL price becomes null here, and priceRow
    // adds the text beside it.
    const int type = row.columnType(column);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return row.columnDouble(column);
    return nullptr;
}

// A row of the price or materials table: codigo, text, unidade, preco.
Json priceRow(const sqlite::Statement& row) {
    Json item = {{"codigo", row.columnText(0)},
                 {"descricao", row.columnText(1)},
                 {"unidade", row.columnText(2)},
                 {"preco", price(row, 3)}};
    // A price written as text ("a combinar") is given as it stands, beside a null price.
    if (row.columnType(3) == SQLITE_TEXT)
        item["preco_texto"] = row.columnText(3);
    return item;
}

// Whether a material code is "M" and nine digits.
bool isMaterialCode(std::string_view code) {
    // A lower-case "m" is accepted as well, but the code must be exactly ten characters.
    if (code.size() != 10 || (code[0] != 'M' && code[0] != 'm'))
        return false;
    for (char c : code.substr(1))
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The four fields of a material code after the "M": where each ends, and how wide it is.
constexpr std::size_t kFieldEnd[] = {3, 5, 7, 10};
// A field begins at its end minus its width: the last one takes characters 7 to 9.
constexpr std::size_t kFieldWidth[] = {2, 2, 2, 3};

// 0 for "M000000000", 1 to 3 for the groups, 4 for an item.
int materialLevel(std::string_view code) {
    // The level is the position of the last field that is not all zeros: "M010200000" has fields
    // "01", "02", "00" and "000", so it is level 2.
    int level = 0;
    for (int field = 0; field < 4; ++field)
        if (code.substr(kFieldEnd[field] - kFieldWidth[field], kFieldWidth[field]).find_first_not_of('0') !=
            std::string_view::npos)
            level = field + 1;
    return level;
}

// The code of the group a material belongs to; nullopt for the top.
std::optional<std::string> materialParent(std::string_view code) {
    const int level = materialLevel(code);
    if (level <= 1)
        return std::nullopt;
    // The fields up to the one above the code's level are kept, the rest are padded with zeros,
    // and the leading letter becomes "M": "m010203004" (level 4) gives "M010203000". A top group
    // (level 1) and "M000000000" have no parent.
    std::string parent(code.substr(0, kFieldEnd[level - 2]));
    parent.resize(10, '0');
    parent[0] = 'M';
    return parent;
}

Json materialRow(const sqlite::Statement& row) {
    Json item = priceRow(row);
    const std::string code = row.columnText(0);
    // Only a code in the form of a material code gets "nivel" and "pai"; any other row keeps just
    // the fields of a price row.
    if (isMaterialCode(code)) {
        item["nivel"] = materialLevel(code);
        const auto parent = materialParent(code);
        item["pai"] = parent ? Json(*parent) : Json(nullptr);
    }
    return item;
}

Json paged(std::int64_t total, const ApiPaging& paging, Json items) {
    return {{"total", total}, {"pagina", paging.page}, {"limite", paging.limit}, {"itens", std::move(items)}};
}

// Ends a kept statement's run when the answer is read, so that no read of the catalogue stays
// open between requests (a writer replacing the catalogue would wait for it).
struct EndOfRun {
    // Declared right after the statement is bound, so the run ends on every return, and also when
    // an exception leaves.
    sqlite::Statement& statement;
    ~EndOfRun() { statement.rewind(); }
};

} // namespace

ApiAnswer apiError(int status, std::string_view text) {
    return {status, dump(Json{{"erro", std::string(text)}})};
}

// Lowers each character's case, then replaces an accented Latin-1 letter with its base letter:
// "Ação" becomes "acao".
std::string foldForSearch(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        char32_t c = text::lowerCase(text::nextCharacter(utf8, at));
        if (char32_t base = baseLetter(c))
            c = base;
        text::appendUtf8(out, c);
    }
    return out;
}

CatalogApi::CatalogApi(const std::filesystem::path& catalogFile) {
    // Opened read-only. A failure to open throws with the connection's text, so no CatalogApi
    // exists without a catalogue.
    if (m_db.open(catalogFile, SQLITE_OPEN_READONLY) != SQLITE_OK)
        throw sqlite::Error(m_db.errorText());
    m_db.setBusyTimeout(2000);
    // Registers foldForSearch as qelm_dobra, taking one argument, which the word conditions call
    // on the text column. SQLITE_DETERMINISTIC tells SQLite that equal input gives equal output.
    sqlite3_create_function_v2(m_db.handle(), "qelm_dobra", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &foldFunction, nullptr, nullptr, nullptr);
}

namespace {

sqlite::Statement prepare(sqlite::Connection& db, const std::string& sql, const std::vector<std::string>& values) {
    sqlite::Statement statement;
    // An empty statement (SQL with nothing to run) counts as a failure too. The values are bound
    // to the "?" from 1 on, in their order.
    if (db.prepare(sql, statement) != SQLITE_OK || !statement)
        throw sqlite::Error(db.errorText());
    for (std::size_t i = 0; i < values.size(); ++i)
        statement.bindText(static_cast<int>(i + 1), values[i]);
    return statement;
}

void check(sqlite::Connection& db, int result) {
    // Both a row and the end of the rows are success; any other result throws with the
    // connection's text.
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        throw sqlite::Error(db.errorText());
}

// One page of the rows of a table that pass the filter, in code order, with their total.
ApiAnswer listOf(sqlite::Connection& db, std::string_view table, std::string_view textColumn, const Filter& filter,
                 const ApiPaging& paging, Json (*item)(const sqlite::Statement&)) {
    // Only values are bound; the table and column names come from the literals the callers pass.
    // The count comes first, so that the total is known and the row query can be skipped.
    sqlite::Statement count = prepare(db, "SELECT COUNT(*) FROM " + std::string(table) + filter.where, filter.values);
    int result = count.step();
    check(db, result);
    const std::int64_t total = result == SQLITE_ROW ? count.columnInt64(0) : 0;
    Json items = Json::array();
    // When the page starts at or past the total, no rows are read, and the answer carries the
    // total and an empty list.
    if (paging.offset() < total) {
        std::vector<std::string> values = filter.values;
        // Limit and offset go after the filter's values to match the last two "?", and are bound
        // as text that the SQL casts to integers.
        values.push_back(std::to_string(paging.limit));
        values.push_back(std::to_string(paging.offset()));
        sqlite::Statement rows =
            prepare(db,
                    "SELECT codigo, " + std::string(textColumn) + ", unidade, preco FROM " + std::string(table) +
                        filter.where + " ORDER BY codigo LIMIT CAST(? AS INTEGER) OFFSET CAST(? AS INTEGER)",
                    values);
        while ((result = rows.step()) == SQLITE_ROW)
            items.push_back(item(rows));
        check(db, result);
    }
    return ok(paged(total, paging, std::move(items)));
}

// The words of "q" as conditions on a text column; the error's text when there are none or too many.
std::optional<std::string> addWords(Filter& filter, std::string_view column, std::string_view query) {
    // Every word becomes its own condition, all joined by AND, so a row must hold each word
    // somewhere in its folded text, in any order. "cabo cobre" asks for both "%cabo%" and
    // "%cobre%".
    const std::vector<std::string> words = searchWords(query);
    if (words.empty())
        return "q sem palavras a buscar";
    if (words.size() > kMaxWords)
        return "q com mais de " + std::to_string(kMaxWords) + " palavras";
    for (const std::string& word : words)
        filter.add("qelm_dobra(" + std::string(column) + ") LIKE ? ESCAPE '\\'", "%" + likeLiteral(word) + "%");
    return std::nullopt;
}

} // namespace

ApiAnswer CatalogApi::answer(const ApiRequest& request, const fulltext::Searcher& searcher) {
    // A request that failed to parse is answered 400 with its message before any routing.
    if (!request.error.empty())
        return apiError(400, request.error);
    // Routing needs both the segment and the count: "servicos/X" is one service, "servicos" the
    // list, and anything else is 404.
    const std::string kind = request.path.empty() ? std::string() : request.path[0];
    if (kind == "servicos" && request.path.size() == 2)
        return service(request.path[1]);
    if (kind == "servicos" && request.path.size() == 1)
        return services(request);
    if (kind == "materiais" && request.path.size() == 2)
        return material(request.path[1]);
    if (kind == "materiais" && request.path.size() == 1)
        return materials(request);
    if (kind == "busca" && request.path.size() == 1)
        return fullText(request, searcher);
    return apiError(404, "endereço desconhecido da API");
}

// The first call prepares the statement as persistent and keeps it in the slot. Later calls reset
// it instead of preparing it again, then bind the value to its only parameter.
sqlite::Statement& CatalogApi::kept(sqlite::Statement& slot, const char* sql, const std::string& value) {
    if (!slot) {
        if (m_db.prepare(sql, slot, SQLITE_PREPARE_PERSISTENT) != SQLITE_OK || !slot)
            throw sqlite::Error(m_db.errorText());
    } else {
        slot.reset();
    }
    slot.bindText(1, value);
    return slot;
}

ApiAnswer CatalogApi::service(std::string_view code) {
    sqlite::Statement& row =
        kept(m_serviceByCode, "SELECT codigo, servicos, unidade, preco FROM tabela_precos WHERE codigo = ? LIMIT 1",
             std::string(code));
    // Declared after kept, so each return below, and a throw, ends the run.
    const EndOfRun end{row};
    int result = row.step();
    check(m_db, result);
    if (result != SQLITE_ROW)
        return apiError(404, "serviço não encontrado");
    Json item = priceRow(row);
    // The group is named by the code's first two characters, the subgroup by its price prefix and "00".
    const std::string prefix = item["codigo"].get<std::string>().substr(0, 4);
    // Each lookup has its own kept statement and its own EndOfRun. No row gives null rather than
    // an error.
    auto named = [&](sqlite::Statement& slot, const char* sql, const std::string& key) -> Json {
        sqlite::Statement& found = kept(slot, sql, key);
        const EndOfRun end{found};
        int step = found.step();
        check(m_db, step);
        if (step != SQLITE_ROW)
            return nullptr;
        return {{"codigo", found.columnText(0)}, {"nome", found.columnText(1)}};
    };
    item["grupo"] =
        named(m_groupByCode, "SELECT codigo, descricao FROM diretorios WHERE codigo = ? ORDER BY ID LIMIT 1",
              prefix.substr(0, 2));
    item["subgrupo"] =
        named(m_subgroupByCode, "SELECT codigo, descricao FROM subdiretorios WHERE codigo = ? ORDER BY ID LIMIT 1",
              prefix + "00");
    return ok(item);
}

ApiAnswer CatalogApi::services(const ApiRequest& request) {
    std::string error;
    const auto paging = apiPaging(request, error);
    if (!paging)
        return apiError(400, error);
    Filter filter;
    const auto subgroup = request.param("subgrupo");
    const auto code = request.param("codigo");
    const auto words = request.param("q");
    // At least one filter is required, so the whole table is never listed.
    if (!subgroup && !code && !words)
        return apiError(400, "informe subgrupo, codigo ou q");
    if (subgroup) {
        // The subgroup's price rows: its prefix followed by an item, without the heading row.
        if (subgroup->size() < 4)
            return apiError(400, "subgrupo deve ter ao menos quatro caracteres (o prefixo de preço)");
        // Subgroup "0102" keeps codes starting with "0102" but not "010200", its heading row.
        // Longer input is cut to four characters.
        const std::string prefix(subgroup->substr(0, 4));
        filter.add("codigo LIKE ? ESCAPE '\\'", likeLiteral(prefix) + "%");
        filter.add("codigo <> ?", prefix + "00");
    }
    if (code)
        filter.add("codigo LIKE ? ESCAPE '\\'", likeLiteral(*code) + "%");
    if (words)
        if (auto wordError = addWords(filter, "servicos", *words))
            return apiError(400, *wordError);
    return listOf(m_db, "tabela_precos", "servicos", filter, *paging, &priceRow);
}

ApiAnswer CatalogApi::material(std::string_view code) {
    sqlite::Statement& row =
        kept(m_materialByCode, "SELECT codigo, material, unidade, preco FROM tabela_materiais WHERE codigo = ? LIMIT 1",
             std::string(code));
    const EndOfRun end{row};
    int result = row.step();
    check(m_db, result);
    if (result != SQLITE_ROW)
        return apiError(404, "material não encontrado");
    return ok(materialRow(row));
}

ApiAnswer CatalogApi::materials(const ApiRequest& request) {
    std::string error;
    const auto paging = apiPaging(request, error);
    if (!paging)
        return apiError(400, error);
    Filter filter;
    const auto parent = request.param("pai");
    const auto words = request.param("q");
    if (!parent && !words)
        return apiError(400, "informe pai ou q");
    if (parent) {
        // The next level below the code: its fields, one more field of any digits, zeros after it.
        const std::string code = parent->empty() ? std::string("M000000000") : std::string(*parent);
        if (!isMaterialCode(code))
            return apiError(400, "pai deve ser um código de material: M e nove algarismos");
        const int level = materialLevel(code);
        // An item of level 4 has no level below it, so the answer is an empty page with a total of
        // 0.
        if (level == 4)
            return ok(paged(0, *paging, Json::array()));
        std::string pattern =
            "M" + code.substr(1, kFieldEnd[level] - kFieldWidth[level] - 1) + std::string(kFieldWidth[level], '_');
        pattern.resize(10, '0');
        filter.add("codigo LIKE ?", pattern);
        filter.add("codigo <> ?", code);
    }
    if (words)
        if (auto wordError = addWords(filter, "material", *words))
            return apiError(400, *wordError);
    return listOf(m_db, "tabela_materiais", "material", filter, *paging, &materialRow);
}

ApiAnswer CatalogApi::fullText(const ApiRequest& request, const fulltext::Searcher& searcher) {
    std::string error;
    const auto paging = apiPaging(request, error);
    if (!paging)
        return apiError(400, error);
    const auto query = request.param("q");
    // A query with no words, such as only blanks, is refused before the searcher is asked.
    if (!query || searchWords(*query).empty())
        return apiError(400, "q sem palavras a buscar");
    // A catalogue without the document text index answers 404, not an empty list.
    if (!searcher.available())
        return apiError(404, "este catálogo não tem o índice do texto dos documentos");
    const fulltext::Results results = searcher.search(*query, paging->offset(), static_cast<int>(paging->limit));
    Json items = Json::array();
    for (const fulltext::Hit& hit : results.hits) {
        std::string snippet;
        Json marks = Json::array();
        for (const fulltext::SnippetPart& part : hit.snippet) {
            // Marks count characters, not bytes, before and after each matched part: the parts "o
            // " and a matched "cabo" give inicio 2 and fim 6.
            const std::size_t start = text::characterCount(snippet);
            snippet += part.text;
            if (part.matched)
                marks.push_back({{"inicio", start}, {"fim", text::characterCount(snippet)}});
        }
        std::string address = percentEncodePath("/arvore/" + hit.file);
        // The ".pdf" check ignores case. A hit past a PDF's first page gets a "#page=N" fragment,
        // which PDF viewers read to open at that page.
        const bool pdf = hit.file.size() > 4 && text::asciiLowerCase(hit.file.substr(hit.file.size() - 4)) == ".pdf";
        if (pdf && hit.page > 1)
            address += "#page=" + std::to_string(hit.page);
        items.push_back({{"codigo", hit.documentCode},
                         {"titulo", hit.title},
                         {"tipo", hit.documentType},
                         {"grupo", {{"codigo", hit.groupCode}, {"nome", hit.groupName}}},
                         {"subgrupo", {{"codigo", hit.subgroupCode}, {"nome", hit.subgroupName}}},
                         {"pagina_documento", hit.page},
                         {"trecho", snippet},
                         {"marcas", std::move(marks)},
                         {"endereco", address}});
    }
    return ok(paged(results.total, *paging, std::move(items)));
}

std::string CatalogApi::identity(std::string_view homeTitle) {
    // These defaults stand when the catalogue has no edicao table or the table has no row.
    Json answer = {
        {"titulo", std::string(homeTitle)}, {"edicao", nullptr}, {"edicao_descricao", "edição não informada"}};
    // sqlite_master is asked first, so that a catalogue without the table is not an error.
    sqlite::Statement table =
        prepare(m_db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'edicao'", {});
    check(m_db, table.step());
    if (table.columnInt64(0) > 0) {
        sqlite::Statement edition =
            prepare(m_db, "SELECT titulo, numero, referencia, publicacao FROM edicao LIMIT 1", {});
        if (edition.step() == SQLITE_ROW) {
            if (!edition.isNull(0))
                answer["titulo"] = edition.columnText(0);
            Json known = {{"numero", edition.isNull(1) ? Json(nullptr) : Json(edition.columnInt64(1))},
                          {"referencia", edition.isNull(2) ? Json(nullptr) : Json(edition.columnText(2))},
                          {"publicacao", edition.isNull(3) ? Json(nullptr) : Json(edition.columnText(3))}};
            // Only the known parts are described: numero 12 and referencia "ref" give "edição 12
            // de ref", and no numero or referencia gives just "edição".
            std::string described = "edição";
            if (!edition.isNull(1))
                described += " " + std::to_string(edition.columnInt64(1));
            if (!edition.isNull(2))
                described += " de " + edition.columnText(2);
            answer["edicao"] = std::move(known);
            answer["edicao_descricao"] = described;
        }
    }
    Json counts = Json::object();
    // A count for each of five fixed tables; a table that is missing makes prepare throw.
    for (const auto& [name, table] : {std::pair{"grupos", "diretorios"}, std::pair{"subgrupos", "subdiretorios"},
                                      std::pair{"documentos", "arquivos"}, std::pair{"servicos", "tabela_precos"},
                                      std::pair{"materiais", "tabela_materiais"}}) {
        sqlite::Statement count = prepare(m_db, std::string("SELECT COUNT(*) FROM ") + table, {});
        check(m_db, count.step());
        counts[name] = count.columnInt64(0);
    }
    answer["contagens"] = std::move(counts);
    return dump(answer);
}

// Lists one page of a tree node's children, or of the roots when key is empty. An unknown key
// gives 404. The type of each child comes from the first character of its tag: none for a folder,
// "*" for prices, "#" for materials, and any other for a document.
ApiAnswer treeChildren(const TreeIndex& tree, std::string_view key, const ApiRequest& request) {
    std::string error;
    const auto paging = apiPaging(request, error);
    if (!paging)
        return apiError(400, error);
    const std::vector<std::size_t>* children = &tree.roots();
    if (!key.empty()) {
        const std::size_t node = tree.find(key);
        if (node == TreeIndex::npos)
            return apiError(404, "nó da árvore não encontrado");
        children = &tree.children(node);
    }
    Json items = Json::array();
    const auto total = static_cast<std::int64_t>(children->size());
    // The loop stops at the end of the page or of the children, whichever comes first: 5 children
    // with an offset of 0 and a limit of 20 give 5 items.
    for (std::int64_t i = paging->offset(); i < total && i < paging->offset() + paging->limit; ++i) {
        const viewer::TreeNode& node = tree.node((*children)[static_cast<std::size_t>(i)]);
        const std::size_t index = (*children)[static_cast<std::size_t>(i)];
        std::string kind = "documento";
        if (node.tag.empty())
            kind = "pasta";
        else if (node.tag[0] == '*')
            kind = "precos";
        else if (node.tag[0] == '#')
            kind = "materiais";
        items.push_back({{"chave", node.key},
                         {"texto", node.text},
                         {"tipo", kind},
                         {"filhos", tree.children(index).size()},
                         {"endereco", "/click/" + percentEncodeComponent(node.key)}});
    }
    return ok(paged(total, *paging, std::move(items)));
}

} // namespace qelm::server
