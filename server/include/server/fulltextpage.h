#pragma once

#include <fulltext/searcher.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qelm::server {

// The address of the search inside the documents: "/busca?q=WORDS&pagina=N".
inline constexpr std::string_view kFullTextPath = "/busca";

// What a reader asked of the search, read from the query of its address.
struct FullTextRequest {
    std::string query;     // the words as typed, UTF-8
    std::int64_t page = 1; // 1-based page of results asked for
};

// Reads q and pagina from the query of a "/busca" address the way a browser
// sends a form: "+" is a blank and "%XX" a byte. Nothing in it is an error:
// a broken escape stays as typed, a NUL byte reads as a blank, bytes that are
// not UTF-8 read as U+FFFD, and a page number that is not one reads as 1.
FullTextRequest fullTextRequest(std::string_view query);

// The results page, in UTF-8 and in the server's style: the words asked for,
// the total of documents, kHitsPerPage hits of the page asked for with links to
// the previous and the next page, each hit opening its CD file (at its page,
// for a PDF). available false: the page that says the CD has no index.
class FullTextPage final {
public:
    static constexpr int kHitsPerPage = 20;

    // The page of results asked for; a page past the last is read as the last.
    static std::int64_t offsetOf(std::int64_t page) { return (page < 1 ? 0 : page - 1) * kHitsPerPage; }

    static std::string render(const FullTextRequest& request, const fulltext::Results& results, bool available);
    // "/busca?q=..&pagina=N" for the words and a page.
    static std::string address(std::string_view query, std::int64_t page);
};

} // namespace qelm::server
