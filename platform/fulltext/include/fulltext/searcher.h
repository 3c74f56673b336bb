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

struct Results {
    std::int64_t total = 0; // documents matching (not pages)
    std::vector<Hit> hits;  // one per document, best first, at most `limit`
};

enum class LastWord { Whole, Prefix }; // Prefix: the query's last word also matches as a prefix (as-you-type)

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

private:
    struct Statements;
    sqlite::Connection m_db;
    std::unique_ptr<Statements> m_statements; // null when the catalogue has no index
};

} // namespace qelm::fulltext
