/*
 * Builds the UTF-8 HTML page of a full-text search. fullTextRequest parses the query string into
 * the search words and a page number, render writes the page from that request and the results,
 * and address makes the link to a given page of the same search. render stops early with a short
 * notice when search is unavailable, when the query has no searchable words, or when nothing
 * matched. Otherwise it echoes the query, lists the hits and adds a pager when there is more than
 * one page.
 */
#include <server/fulltextpage.h>
#include <server/requesttarget.h>

#include <viewer/fulltexthtml.h>
#include <viewer/fulltextsearch.h>

#include <text/percent.h>
#include <text/utf8.h>

#include <algorithm>

namespace qelm::server {

namespace {

using viewer::PageCharset;

// Far more pages than any catalogue has; past it a number is not a page.
constexpr std::int64_t kMaxPageNumber = 100000000;

std::string formDecode(std::string_view text) {
    // A browser's form value: "+" a blank, a broken escape kept as written, a NUL a blank.
    std::string bytes = *qelm::text::percentDecoded(text, {.plusIsBlank = true, .keepBrokenEscapes = true});
    // Turning NUL bytes into blanks after decoding means an escaped "%00" leaves no NUL in the
    // text.
    std::replace(bytes.begin(), bytes.end(), '\0', ' ');
    // Every byte that is not UTF-8 as U+FFFD: what is searched and shown is well-formed text.
    std::string text8;
    text8.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();)
        qelm::text::appendUtf8(text8, qelm::text::nextCharacter(bytes, at));
    return text8;
}

std::int64_t pageNumber(std::string_view text) {
    // Allowing at most nine digits keeps stoll far from overflow. Anything else, including an
    // empty value, a sign or a letter, falls back to page 1: "0" gives 1, "12" gives 12 and "1e3"
    // gives 1.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 1;
    const std::int64_t page = std::stoll(std::string(text));
    return page < 1 || page > kMaxPageNumber ? 1 : page;
}

constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="pt-BR">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Busca no texto dos documentos</title>
<link rel="stylesheet" href="/_qelm/qelmserve.css">
</head>
<body class="resultado-busca">
)";

constexpr std::string_view kFoot = "</body>\n</html>\n";

// A query of thousands of characters is echoed this far, then cut.
constexpr std::size_t kEchoedCharacters = 200;

// The echoed query goes into the value attribute, escaped by htmlText, so the form shows what was
// searched.
std::string searchForm(std::string_view query) {
    return "<form class=\"busca-pagina\" action=\"/busca\" method=\"get\" role=\"search\">"
           "<input type=\"search\" name=\"q\" value=\"" +
           viewer::htmlText(query, PageCharset::Utf8) +
           "\" aria-label=\"Palavras a buscar no texto dos documentos\"> <button type=\"submit\">Buscar</button>"
           "</form>\n";
}

// The previous link appears only past page 1, and the next link only before lastPage; both keep
// the query and change only the page.
std::string pager(const FullTextRequest& request, std::int64_t page, std::int64_t lastPage) {
    std::string out = "<p class=\"paginas\">";
    if (page > 1)
        out += "<a rel=\"prev\" href=\"" +
               viewer::htmlText(FullTextPage::address(request.query, page - 1), PageCharset::Utf8) +
               "\">&laquo; Anterior</a> ";
    out += "<span>Página " + std::to_string(page) + " de " + std::to_string(lastPage) + "</span>";
    if (page < lastPage)
        out += " <a rel=\"next\" href=\"" +
               viewer::htmlText(FullTextPage::address(request.query, page + 1), PageCharset::Utf8) +
               "\">Próxima &raquo;</a>";
    return out + "</p>\n";
}

} // namespace

FullTextRequest fullTextRequest(std::string_view query) {
    FullTextRequest request;
    bool pageSeen = false;
    bool querySeen = false;
    // Pairs are split on "&", then on the first "="; a name without "=" has an empty value, and
    // names other than q and pagina are ignored.
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const std::size_t equal = pair.find('=');
        const std::string_view name = pair.substr(0, equal);
        const std::string_view value = equal == std::string_view::npos ? std::string_view() : pair.substr(equal + 1);
        // The first of each counts, as a form sends it once.
        if (name == "q" && !querySeen) {
            request.query = formDecode(value);
            querySeen = true;
        } else if (name == "pagina" && !pageSeen) {
            request.page = pageNumber(value);
            pageSeen = true;
        }
    }
    return request;
}

std::string FullTextPage::address(std::string_view query, std::int64_t page) {
    std::string out = std::string(kFullTextPath) + "?q=" + percentEncodeComponent(query);
    // Page 1 is left out, so an absent pagina and page 1 give the same address.
    if (page > 1)
        out += "&pagina=" + std::to_string(page);
    return out;
}

std::string FullTextPage::render(const FullTextRequest& request, const fulltext::Results& results, bool available) {
    std::string out(kHead);
    if (!available) {
        out += "<p class=\"resumo\"><b>" + std::string(viewer::kFullTextUnavailable) + "</b></p>\n";
        return out + std::string(kFoot);
    }
    out += searchForm(request.query);
    if (!viewer::hasSearchWords(request.query)) {
        out += "<p class=\"resumo\">" + std::string(viewer::kFullTextNoWords) + "</p>\n";
        return out + std::string(kFoot);
    }
    // The cut is counted in characters rather than bytes; the ellipsis marks a query that was
    // longer than the echoed part.
    const std::size_t cut = qelm::text::byteOffset(request.query, kEchoedCharacters);
    out += "<p class=\"resumo\"><b>Busca no texto dos documentos:</b> " +
           viewer::htmlText(std::string_view(request.query).substr(0, cut), PageCharset::Utf8) +
           (cut < request.query.size() ? "&hellip;" : "") + "</p>\n";
    if (results.total == 0) {
        out += "<p class=\"resumo\">Nenhum documento contém estas palavras.</p>\n";
        return out + std::string(kFoot);
    }
    // This is a ceiling division: with 10 hits per page, 25 results give (25 + 9) / 10 = 3 pages.
    const std::int64_t lastPage = (results.total + kHitsPerPage - 1) / kHitsPerPage;
    // A page number past the end shows the last page instead of an empty one.
    const std::int64_t page = std::min(request.page, lastPage);
    out += "<p class=\"resumo\">" + viewer::documentCountText(results.total) + " encontrado" +
           (results.total == 1 ? "" : "s") + ".</p>\n";
    viewer::HitListForm form{PageCharset::Utf8,
                             [](const fulltext::Hit& hit) { return percentEncodePath("/arvore/" + hit.file); }, "\n"};
    out += "<div class=\"achados\">\n" + viewer::hitListHtml(results.hits, form) + "</div>\n";
    if (lastPage > 1)
        out += pager(request, page, lastPage);
    return out + std::string(kFoot);
}

} // namespace qelm::server
