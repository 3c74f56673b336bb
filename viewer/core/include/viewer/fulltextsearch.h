#pragma once

#include <viewer/pagecontext.h>

#include <fulltext/searcher.h>

#include <memory>
#include <string>

namespace qelm::viewer {

// The page file of the search inside the documents.
inline constexpr const char* kFullTextFile = "busca.html";

// The search inside the documents' text: "busca.html", written like the other
// page files, lists the documents that hold the words, best first. The index
// lives in the catalogue file itself; a catalogue made before it (an older CD)
// has none, and the page then says the search is not available.
class FullTextSearch final {
public:
    explicit FullTextSearch(const PageContext& context) : m_context(context) {}

    // The most documents the page lists; the total is told all the same.
    static constexpr int kHitLimit = 100;

    // Whether the catalogue has an index to search.
    bool available();
    // Writes the page of the documents that hold the query's words and returns its path.
    std::string SearchFullText(const std::string& query);

private:
    // The index's reader, opened on first use; null when the catalogue cannot be read for it.
    const fulltext::Searcher* searcher();

    const PageContext& m_context;
    std::unique_ptr<fulltext::Searcher> m_searcher;
    bool m_opened = false;
};

// Whether the query holds anything a search could find (a letter or a digit).
bool hasSearchWords(std::string_view query);

// The text of "busca.html" (before it is written in the page files' code page)
// for the results of query; cAppPath is where the documents' "arvore" folder is.
// available false: the page that says the CD has no index.
std::string fullTextPageText(std::string_view query, const fulltext::Results& results, bool available,
                             const std::string& cAppPath, int hitLimit);

} // namespace qelm::viewer
