#pragma once

#include <fulltext/searcher.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::viewer {

// The bytes a page is finally written in: the viewer's page files in the
// Windows Latin code page, the server's own pages in UTF-8.
enum class PageCharset { Windows1252, Utf8 };

// Catalogue or document text as the text of an element (or of a quoted
// attribute): & < > " ' as character references, control characters as
// blanks, and for a Windows-1252 page every character beyond Latin-1 as a
// numeric reference, so that no letter of a document turns into "?".
std::string htmlText(std::string_view utf8, PageCharset charset);

// A snippet as HTML: its runs escaped, the runs that match the query's words
// inside <b class='achado'>...</b>.
std::string snippetHtml(const std::vector<fulltext::SnippetPart>& snippet, PageCharset charset);

// The address a hit opens: the document's address (already fit for a URL)
// followed, for a PDF document, by "#page=N" so the PDF viewer opens it at the page.
std::string hitAddress(const fulltext::Hit& hit, std::string_view documentAddress);

// A file path as the path of an address: every byte but letters, digits,
// "-._~" and "/" percent-encoded, so that no "#", "?", "*" or blank of a file
// name is read as part of the address's syntax.
std::string encodedPath(std::string_view path);

// How a list of hits is written for one front end.
struct HitListForm {
    PageCharset charset = PageCharset::Windows1252;
    // The address of a hit's document, before any "#page=N".
    std::function<std::string(const fulltext::Hit&)> documentAddress;
    // Written after each hit's element (the viewer's pages put CR LF there).
    std::string_view lineEnd;
};

// One paragraph for each hit: the title as a link to the document at the
// page, the place in the tree (group › subgroup), the page and the snippet.
std::string hitListHtml(const std::vector<fulltext::Hit>& hits, const HitListForm& form);

// "1 documento" / "N documentos", with the thousands of a Brazilian reader (1.234).
std::string documentCountText(std::int64_t count);

// What the pages say when there is nothing to list.
inline constexpr std::string_view kFullTextUnavailable =
    "A busca no texto dos documentos não está disponível neste CD.";
inline constexpr std::string_view kFullTextNoWords = "Digite uma ou mais palavras para buscar no texto dos documentos.";

} // namespace qelm::viewer
