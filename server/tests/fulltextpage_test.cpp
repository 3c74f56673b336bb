// The server's page of the search inside the documents: the words and the page
// read from any address, the route that never lets them become a generated
// page's address, and the pages of twenty hits with the links between them.

#include <server/fulltextpage.h>
#include <server/route.h>

#include <gtest/gtest.h>

#include <string>

namespace qelm::server {
namespace {

std::size_t count(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

TEST(FullTextRequest, ReadsAnyQueryAsWordsAndAPage) {
    struct Case {
        std::string query;
        std::string words;
        std::int64_t page;
    } cases[] = {
        {"q=manta+asf%C3%A1ltica", "manta asfáltica", 1},
        {"q=concreto&pagina=3", "concreto", 3},
        {"pagina=2&q=a%26b%3Dc", "a&b=c", 2},
        {"q=%22tra%C3%A7o+1%3A3%22", "\"traço 1:3\"", 1},
        // Broken escapes stay as typed; NUL bytes read as blanks; bytes that are not UTF-8 as U+FFFD.
        {"q=100%+%zz%4", "100% %zz%4", 1},
        {"q=a%00b", "a b", 1},
        {"q=%FF%FE", "\xEF\xBF\xBD\xEF\xBF\xBD", 1},
        // Page numbers that are not one read as the first page.
        {"q=x&pagina=0", "x", 1},
        {"q=x&pagina=-2", "x", 1},
        {"q=x&pagina=abc", "x", 1},
        {"q=x&pagina=99999999999999999999", "x", 1},
        // The first of each counts; unknown names and a missing value are nothing.
        {"q=um&q=dois&pagina=2&pagina=5", "um", 2},
        {"x=1&q", "", 1},
        {"", "", 1},
    };
    for (const Case& c : cases) {
        const FullTextRequest request = fullTextRequest(c.query);
        EXPECT_EQ(request.query, c.words) << c.query;
        EXPECT_EQ(request.page, c.page) << c.query;
    }
}

// Words that look like the generated pages' own addresses ("?n=", "*", "#", "&")
// are still the search's: the route is decided by the path alone.
TEST(FullTextRoute, TakesEveryTargetOfItsPath) {
    for (const char* target : {"/busca?q=a?n=1", "/busca?q=a&b=c&d=e", "/busca?q=*010101", "/busca?q=%00",
                               "/busca?q=%zz", "/busca", "/busca?q=x#y"}) {
        EXPECT_TRUE(isFullTextTarget(target)) << target;
        EXPECT_EQ(routeOf(target).kind, Route::Kind::FullText) << target;
        EXPECT_EQ(routeOf(target).effort, Effort::Search) << target;
    }
    for (const char* target : {"/busca.html", "/buscas?q=a", "/x/busca?q=a", "/sm.html?codigo=01&b=c"})
        EXPECT_NE(routeOf(target).kind, Route::Kind::FullText) << target;
}

fulltext::Results resultsOf(std::int64_t total, int shown, const std::string& title = "Documento") {
    fulltext::Results results;
    results.total = total;
    for (int i = 0; i < shown; ++i) {
        fulltext::Hit hit;
        hit.title = title;
        hit.file = "ET01/ET0101/ação " + std::to_string(i) + ".pdf";
        hit.page = 2;
        hit.snippet = {{"a ", false}, {"manta", true}};
        results.hits.push_back(hit);
    }
    return results;
}

TEST(FullTextServerPage, LinksThePreviousAndTheNextPageOfTwenty) {
    struct Case {
        std::int64_t page;
        std::int64_t total;
        bool previous;
        bool next;
        const char* says;
    } cases[] = {
        {1, 45, false, true, "Página 1 de 3"},
        {2, 45, true, true, "Página 2 de 3"},
        {3, 45, true, false, "Página 3 de 3"},
        {1, 20, false, false, nullptr},
    };
    for (const Case& c : cases) {
        const int shown = static_cast<int>(std::min<std::int64_t>(20, c.total - (c.page - 1) * 20));
        const std::string page = FullTextPage::render({"manta asfáltica", c.page}, resultsOf(c.total, shown), true);
        EXPECT_NE(page.find(std::to_string(c.total) + " documentos encontrados."), std::string::npos);
        EXPECT_EQ(count(page, "class='documento'"), static_cast<std::size_t>(shown));
        EXPECT_EQ(page.find("href=\"/busca?q=manta%20asf%C3%A1ltica&amp;pagina=" + std::to_string(c.page - 1) +
                            "\">") != std::string::npos ||
                      (c.page == 2 && page.find("href=\"/busca?q=manta%20asf%C3%A1ltica\">") != std::string::npos),
                  c.previous)
            << c.page;
        EXPECT_EQ(page.find("&amp;pagina=" + std::to_string(c.page + 1) + "\"") != std::string::npos, c.next) << c.page;
        if (c.says)
            EXPECT_NE(page.find(c.says), std::string::npos) << c.page;
        else
            EXPECT_EQ(page.find("class=\"paginas\""), std::string::npos);
    }
    EXPECT_EQ(FullTextPage::offsetOf(1), 0);
    EXPECT_EQ(FullTextPage::offsetOf(3), 40);
}

TEST(FullTextServerPage, OpensTheServedDocumentAtItsPage) {
    const std::string page = FullTextPage::render({"manta", 1}, resultsOf(1, 1, "<img src=x onerror=alert(1)>"), true);
    EXPECT_NE(page.find("href='/arvore/ET01/ET0101/a%C3%A7%C3%A3o%200.pdf#page=2'"), std::string::npos) << page;
    EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("<b class='achado'>manta</b>"), std::string::npos);
}

TEST(FullTextServerPage, SaysWhyNothingIsListed) {
    struct Case {
        FullTextRequest request;
        bool available;
        const char* says;
    } cases[] = {
        {{"manta", 1}, false, "A busca no texto dos documentos não está disponível neste CD."},
        {{"* \" ( )", 1}, true, "Digite uma ou mais palavras"},
        {{"zarabatana", 1}, true, "Nenhum documento contém estas palavras."},
    };
    for (const Case& c : cases) {
        const std::string page = FullTextPage::render(c.request, {}, c.available);
        EXPECT_NE(page.find(c.says), std::string::npos) << c.request.query;
        EXPECT_EQ(page.find("class='documento'"), std::string::npos);
    }
    // The words typed come back in the page's own field, escaped.
    const std::string page = FullTextPage::render({"\"><script>", 1}, {}, true);
    EXPECT_NE(page.find("value=\"&quot;&gt;&lt;script&gt;\""), std::string::npos) << page;
    EXPECT_EQ(page.find("<script>"), std::string::npos);
}

} // namespace
} // namespace qelm::server
