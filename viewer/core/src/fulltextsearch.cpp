/*
 * Answers a search inside the documents' text by writing a results page and returning its path.
 * The index reader is opened on first use and then kept, or kept absent, for the object's life. A
 * search runs only when the index is there and the query has a letter or digit, and it is capped
 * at kHitLimit hits. fullTextPageText composes the page from the query and results, choosing among
 * the unavailable, no-words, no-results and hit-list bodies.
 */
#include <viewer/catalog.h>
#include <viewer/fulltexthtml.h>
#include <viewer/fulltextsearch.h>
#include <viewer/pagefile.h>
#include <viewer/pagetext.h>
#include <viewer/supportfunctions.h>

#include <shell/folders.h>
#include <text/utf8.h>

#include <exception>

namespace qelm::viewer {

namespace {

// A query of thousands of characters is echoed this far, then cut.
constexpr std::size_t kEchoedCharacters = 200;

void appendHead(PageText& page) {
    page.lines({
        "<html>",
        "<head>",
        "<title>Busca no Texto dos Documentos</title>",
        kMetaLine,
        "</head>",
        "<style type='text/css'>",
        "<!--",
        "body {  font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 12px}",
        // A query of one long run of letters breaks inside the heading instead of running off it.
        ".resumo {  font-size: 12px; color: #000066; overflow-wrap: anywhere}",
        ".documento {  margin: 0px 0px 12px 0px}",
        ".titulo {  font-size: 12px; font-weight: bold; color: #000066; text-decoration: none}",
        ".titulo:hover {  color: #FF0000; text-decoration: underline}",
        ".lugar {  font-size: 10px; color: #555555}",
        ".trecho {  font-size: 11px; color: #000000}",
        ".achado {  background-color: #FFFF66}",
        "-->",
        "</style>",
        "<body bgcolor='#EEEEEE' text='#000000' leftmargin='5' rightmargin='5' bottommargin='5' topmargin='5' "
        "marginwidth='5' marginheight='5'>",
    });
}

// The cut is counted in characters, not bytes, and a longer query ends in an ellipsis.
std::string echoedQuery(std::string_view query) {
    const std::size_t cut = qelm::text::byteOffset(query, kEchoedCharacters);
    std::string echoed = htmlText(query.substr(0, cut), PageCharset::Windows1252);
    if (cut < query.size())
        echoed += "&hellip;";
    return echoed;
}

} // namespace

// Any ASCII letter or digit counts, and so does any byte of 0x80 or above. Accented words pass,
// while a query of only spaces and punctuation does not.
bool hasSearchWords(std::string_view query) {
    for (char ch : query) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80)
            return true;
    }
    return false;
}

std::string fullTextPageText(std::string_view query, const fulltext::Results& results, bool available,
                             const std::string& cAppPath, int hitLimit) {
    PageText page;
    appendHead(page);
    // The checks go in this order: no index first, then no words. So an empty query on a CD
    // without an index gets the unavailable message.
    if (!available) {
        page.line("<p class='resumo'><b>" + std::string(kFullTextUnavailable) + "</b></p>");
    } else if (!hasSearchWords(query)) {
        page.line("<p class='resumo'><b>" + std::string(kFullTextNoWords) + "</b></p>");
    } else {
        page.line("<p class='resumo'><b>Busca no texto dos documentos:</b> " + echoedQuery(query) + "</p>");
        if (results.total == 0) {
            page.line("<p class='resumo'>Nenhum documento cont&eacute;m estas palavras.</p>");
        } else {
            page.line("<p class='resumo'>" + documentCountText(results.total) + " encontrado" +
                      (results.total == 1 ? "" : "s") + ".</p>");
            // Hit files are paths under the arvore folder of cAppPath, percent-encoded with
            // slashes kept.
            const std::string arvore = cAppPath + "arvore" + shell::kDirSep;
            HitListForm form{PageCharset::Windows1252,
                             [&arvore](const fulltext::Hit& hit) { return encodedPath(arvore + hit.file); }, kCrLf};
            page.piece(hitListHtml(results.hits, form));
            // The note appears only when more documents matched than were listed and the list
            // reached the limit.
            if (results.total > static_cast<std::int64_t>(results.hits.size()) &&
                static_cast<int>(results.hits.size()) >= hitLimit)
                page.line("<p class='resumo'>Mostrando os " + std::to_string(hitLimit) +
                          " primeiros. Acrescente palavras para refinar a busca.</p>");
        }
    }
    page.lines({"</body>", "</html>"});
    return page.take();
}

const fulltext::Searcher* FullTextSearch::searcher() {
    // m_opened is set before the attempt, so a missing folder or an unreadable index is tried
    // once, and later calls return null at once.
    if (!m_opened) {
        m_opened = true;
        const std::string folder = m_context.support.GetWindowsSysDir();
        try {
            if (!folder.empty())
                m_searcher = std::make_unique<fulltext::Searcher>(folder + kCatalogFile);
        } catch (const std::exception&) {
            // The catalogue itself opened; an index that cannot be read is one this CD does not offer.
            m_searcher.reset();
        }
    }
    return m_searcher.get();
}

bool FullTextSearch::available() {
    const fulltext::Searcher* reader = searcher();
    return reader && reader->available();
}

std::string FullTextSearch::SearchFullText(const std::string& query) {
    const std::string path = m_context.pagePath(kFullTextFile);
    const bool canSearch = available();
    fulltext::Results results;
    if (canSearch && hasSearchWords(query))
        results = searcher()->search(query, 0, kHitLimit);
    // The page is written even when no search ran, so the caller has a page that gives the reason.
    writePageFile(path, fullTextPageText(query, results, canSearch, m_context.cAppPath, kHitLimit));
    return path;
}

} // namespace qelm::viewer
