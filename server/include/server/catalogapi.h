#pragma once

#include <server/apirequest.h>
#include <server/treeindex.h>

#include <fulltext/searcher.h>
#include <sqlite/connection.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace qelm::server {

// An answer of the JSON interface: a status and the JSON text (UTF-8).
struct ApiAnswer {
    int status = 200;
    std::string json;
};

// {"erro": TEXT} with a status.
ApiAnswer apiError(int status, std::string_view text);

// Text as the API's word searches compare it: lower case, accents dropped ("Instalação" -> "instalacao").
std::string foldForSearch(std::string_view utf8);

// The JSON interface over one reader's connection to the catalogue: prices,
// materials and the search of the documents. Every value of a request is
// bound to a statement, never written into its text. One per page thread.
class CatalogApi final {
public:
    // Opens the catalogue read-only; throws sqlite::Error when it cannot be opened.
    explicit CatalogApi(const std::filesystem::path& catalogFile);

    // The answer to a request whose path is not "catalogo" nor "arvore" (those the server answers itself).
    ApiAnswer answer(const ApiRequest& request, const fulltext::Searcher& searcher);

    // The catalogue's identity: {"titulo", "edicao", "edicao_descricao", "contagens"}. The edition is read
    // from the table "edicao" when the file has one; otherwise the title is homeTitle and the edition unknown.
    std::string identity(std::string_view homeTitle);

private:
    ApiAnswer service(std::string_view code);
    ApiAnswer services(const ApiRequest& request);
    ApiAnswer material(std::string_view code);
    ApiAnswer materials(const ApiRequest& request);
    ApiAnswer fullText(const ApiRequest& request, const fulltext::Searcher& searcher);

    // A statement of the look-ups by code, prepared once and kept (reset, values cleared) between requests.
    sqlite::Statement& kept(sqlite::Statement& slot, const char* sql, const std::string& value);

    sqlite::Connection m_db;
    sqlite::Statement m_serviceByCode;
    sqlite::Statement m_groupByCode;
    sqlite::Statement m_subgroupByCode;
    sqlite::Statement m_materialByCode;
};

// The children of a tree node (the roots for an empty key), paged; 404 for an unknown key.
ApiAnswer treeChildren(const TreeIndex& tree, std::string_view key, const ApiRequest& request);

} // namespace qelm::server
