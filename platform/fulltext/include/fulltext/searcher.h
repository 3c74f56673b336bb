#pragma once

// The search over the text of the catalogue's documents: the index that `qelmcat index`
// writes into the catalogue file, read by the viewer and the catalogue server.

#include <sqlite/connection.h>
#include <sqlite/error.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::fulltext {

// One run of a snippet's text; the runs that match the query's words are marked.
struct SnippetPart {
    std::string text; // UTF-8, plain text (not HTML-escaped)
    bool matched = false;
};

struct Hit {
    std::int64_t documentId = 0;            // arquivos.ID
    std::string documentCode;               // arquivos.codigo
    std::string documentType;               // arquivos.tipo
    std::string title;                      // arquivos.descricao
    std::string groupCode, groupName;       // diretorios.codigo / descricao of the document's group
    std::string subgroupCode, subgroupName; // subdiretorios.codigo / descricao
    std::string file;                       // caminho + nome, relative to the CD's arvore/ folder
    int page = 1;                           // 1-based page of the best match in this document (1 for text/HTML)
    std::vector<SnippetPart> snippet;
};

// A row of the price table (a service) or of the materials table that holds the query's words.
struct RowHit {
    enum class Kind { Service, Material };
    Kind kind = Kind::Service;
    std::string code;        // tabela_precos.codigo / tabela_materiais.codigo
    std::string description; // servicos / material
    std::string unit;        // unidade
    std::string price;       // preco in the money form of the pages ("1.234,50"), text as stored, "" for Null
    // The page that shows the row, as the catalogue's pages link it: "*CODE" the subgroup's price
    // table (CODE the subgroup's code, or the row's prefix and "00" when no subgroup has it),
    // "?CODE?n=L" the materials page of level L that lists the row.
    std::string pageLink;
    std::vector<SnippetPart> snippet; // the description, its matched words marked
};

struct Results {
    std::int64_t total = 0;    // documents matching (not pages)
    std::vector<Hit> hits;     // one per document, best first, at most `limit`
    std::int64_t rowTotal = 0; // price and materials rows matching
    std::vector<RowHit> rows;  // best first, at most `limit`, after `offset` of them
};

enum class LastWord { Whole, Prefix }; // Prefix: the query's last word also matches as a prefix (as-you-type)

// What a search looks at. The kinds of the catalogue: especificações (documents of tipo "ET"),
// desenhos ("DP"), preços (the price rows and the price documents, "TP"), materiais (the
// materials rows), manuais (the documents of the "MO" groups).
enum class Kind { All, Specifications, Drawings, Prices, Materials, Manuals };

struct SearchOptions {
    Kind kind = Kind::All;
    std::string groupCode; // only the documents and the price rows of this group (diretorios.codigo); "" all
    LastWord lastWord = LastWord::Whole;
};

// The kind named as the pages name it ("especificacoes", "desenhos", "precos", "materiais",
// "manuais", accents and case ignored); Kind::All for any other text.
Kind kindNamed(std::string_view name);

struct Suggestion {
    enum class Kind { Code, Service, Document, Material };
    Kind kind = Kind::Document;
    std::string text;            // what the list shows: a title, a description, or "CODE - description"
    std::string code;            // the document's, service's or material's code
    std::int64_t documentId = 0; // Document: arquivos.ID
    std::string pageLink;        // Code, Service, Material: as RowHit::pageLink
};

// "Como buscar": how to write a query, as an HTML fragment (UTF-8, no page around it) and as
// plain text, for the viewer's and the server's help page.
std::string_view searchHelpHtml();
std::string_view searchHelpText();

// Reads the index inside a catalogue file. One Searcher per thread; opening is cheap (one read-only connection).
class Searcher {
public:
    explicit Searcher(
        const std::filesystem::path& catalogueFile); // throws qelm::sqlite's error if the file cannot be opened
    ~Searcher();
    Searcher(Searcher&&) noexcept;
    Searcher& operator=(Searcher&&) noexcept;

    bool available() const; // false: the catalogue has no index (an older CD) -> search() returns empty Results
    Results search(std::string_view query, std::int64_t offset, int limit, LastWord lastWord = LastWord::Whole) const;
    Results search(std::string_view query, std::int64_t offset, int limit, const SearchOptions& options) const;

    // Up to `limit` completions of what is being typed, from its second character: codes of
    // services and materials when it begins like a code, else document titles, services and
    // materials by turns. Empty for a shorter text or without an index.
    std::vector<Suggestion> suggest(std::string_view typed, int limit = 8) const;

private:
    struct Statements;
    std::vector<std::string> formsOf(std::string_view word) const;
    std::vector<RowHit> rowHits(const struct MatchQuery& query, const std::string& asTyped,
                                const SearchOptions& options, std::int64_t offset, int limit,
                                std::int64_t& total) const;
    bool inScope(std::int64_t documentId, const SearchOptions& options) const;
    std::string subgroupOf(std::string_view serviceCode) const; // "" when no subgroup has its prefix

    sqlite::Connection m_db;
    std::unique_ptr<Statements> m_statements; // null when the catalogue has no index
};

} // namespace qelm::fulltext
