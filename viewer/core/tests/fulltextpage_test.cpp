// The page of the search inside the documents, "busca.html": what a hit shows
// and links to, what the page says without an index, words or results, and the
// page written from a real index of documents made here.

#include "golden.h"
#include "viewerfixture.h"

#include <viewer/fulltexthtml.h>
#include <viewer/fulltextsearch.h>

#include <fulltext/indexer.h>
#include <text/windows1252.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

namespace qelm::viewer::test {
namespace {

// The place in the tree is fixed, so the tests vary only the title, the file, the page and the
// snippet.
fulltext::Hit hit(std::string title, std::string file, int page, std::vector<fulltext::SnippetPart> snippet) {
    fulltext::Hit h;
    h.title = std::move(title);
    h.file = std::move(file);
    h.page = page;
    h.groupCode = "01";
    h.groupName = "Serviços Preliminares";
    h.subgroupCode = "0101";
    h.subgroupName = "Canteiro de Obras";
    h.snippet = std::move(snippet);
    return h;
}

HitListForm viewerForm() {
    // The braces fill HitListForm in its declared order: a Windows-1252 page, links built as
    // encodedPath of "/cd/arvore/" plus the hit's file, and CR LF line ends.
    return {PageCharset::Windows1252, [](const fulltext::Hit& h) { return encodedPath("/cd/arvore/" + h.file); },
            "\r\n"};
}

std::size_t count(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    // Unlike occurrences in the bad-input test, the search skips past each whole match, so "aa"
    // counts twice in "aaaa", not three times.
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Whatever a catalogue's title, place or snippet holds, the hit stays one paragraph
// with one link whose only attributes are the page's own, to the document at its page.
TEST(FullTextHits, CatalogueTextNeverBecomesMarkup) {
    // The last text is built with an explicit length, so its NUL and control bytes stay in the
    // string. sizeof counts the terminating NUL, hence the -1.
    const std::string hostile[] = {
        "<script>alert(1)</script>",     "a' onclick='alert(1)",
        "a\" onclick=\"alert(1)",        "</a></p><a href='javascript:alert(1)'>",
        "&lt;já escapado&gt; & 'aspas'", std::string("nul\0e controle\x01\x7f", sizeof "nul\0e controle\x01\x7f" - 1),
    };
    for (const std::string& text : hostile) {
        // The same text goes into the title, a plain run and a marked run of the snippet, and both
        // place names.
        fulltext::Hit h = hit(text, "ET01/ET0101/et0101.pdf", 3, {{text, false}, {text, true}});
        h.groupName = text;
        h.subgroupName = text;
        const std::string html = hitListHtml({h}, viewerForm());
        // One "<a " and one "<p" mean the text opened no tag of its own.
        EXPECT_EQ(count(html, "<a "), 1u) << text;
        EXPECT_EQ(count(html, "<p"), 1u) << text;
        EXPECT_EQ(html.find("<script"), std::string::npos) << text;
        EXPECT_EQ(html.find('\0'), std::string::npos) << text;
        std::vector<PageAttribute> attributes = pageAttributes(html);
        for (const PageAttribute& attribute : attributes)
            EXPECT_TRUE(attribute.name == "class" || attribute.name == "href") << text << ": " << attribute.name;
        // The page number goes into the PDF link as #page=3.
        EXPECT_EQ(attributeValues(html, "href"), std::vector<std::string>{"/cd/arvore/ET01/ET0101/et0101.pdf#page=3"})
            << text;
    }
}

TEST(FullTextHits, MarksTheMatchedRunsOnly) {
    // Only runs flagged true are wrapped in <b class='achado'>. The plain runs are written as they
    // stand.
    const std::string html = snippetHtml(
        {{"assentada sobre ", false}, {"manta", true}, {" ", false}, {"asfáltica", true}, {" de 4 mm", false}},
        PageCharset::Windows1252);
    EXPECT_EQ(html, "assentada sobre <b class='achado'>manta</b> <b class='achado'>asfáltica</b> de 4 mm");
    // An empty snippet gives an empty string.
    EXPECT_EQ(snippetHtml({}, PageCharset::Utf8), "");
}

TEST(FullTextHits, LinksAPdfAtItsPageAndOtherDocumentsAsTheyAre) {
    struct Case {
        const char* file;
        int page;
        const char* address;
    } cases[] = {
        {"ET01/ET0101/et0101.pdf", 2, "/cd/arvore/ET01/ET0101/et0101.pdf#page=2"},
        {"ET01/ET0101/ET0102.PDF", 7, "/cd/arvore/ET01/ET0101/ET0102.PDF#page=7"},
        {"ET01/ET0101/et0101.pdf", 0, "/cd/arvore/ET01/ET0101/et0101.pdf#page=1"},
        // An HTML document's "#" would be read as an anchor (and by the viewer as the materials index link).
        {"ET01/ET0101/leia.html", 1, "/cd/arvore/ET01/ET0101/leia.html"},
        {"ET01/ET0101/nota.txt", 1, "/cd/arvore/ET01/ET0101/nota.txt"},
        // A file name's own "#", "?", "*", blanks and letters never read as the address's syntax.
        {"ET01/ET 01/a#b?c*d ção.pdf", 1, "/cd/arvore/ET01/ET%2001/a%23b%3Fc%2Ad%20%C3%A7%C3%A3o.pdf#page=1"},
    };
    // From the cases: page 0 links to #page=1, ".PDF" in upper case still gets a page, and
    // non-ASCII letters are percent-encoded as UTF-8, so "ç" gives %C3%A7.
    for (const Case& c : cases) {
        const std::string html = hitListHtml({hit("T", c.file, c.page, {})}, viewerForm());
        EXPECT_EQ(attributeValues(html, "href"), std::vector<std::string>{c.address}) << c.file;
    }
}

// For Windows-1252, characters above U+00FF become numeric references, even "€", which the code
// page holds: "≥" gives &#8805;. Tab and line feed become blanks, and an invalid byte becomes
// &#65533;.
TEST(FullTextHits, WritesEachCharacterSoTheCodePageKeepsIt) {
    struct Case {
        std::string in;
        const char* windows1252;
        const char* utf8;
    } cases[] = {
        {"ação ≥ 3 €", "ação &#8805; 3 &#8364;", "ação ≥ 3 €"},
        {"traço 1:3", "traço 1:3", "traço 1:3"},
        {"a\tb\nc", "a b c", "a b c"},
        {"bad \xFF byte", "bad &#65533; byte", "bad &#65533; byte"},
        {"<&>\"'", "&lt;&amp;&gt;&quot;&#39;", "&lt;&amp;&gt;&quot;&#39;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(htmlText(c.in, PageCharset::Windows1252), c.windows1252) << c.in;
        EXPECT_EQ(htmlText(c.in, PageCharset::Utf8), c.utf8) << c.in;
    }
}

TEST(FullTextHits, ShowsThePlaceInTheTreeAndThePage) {
    const std::string html = hitListHtml({hit("Escavação", "ET01/ET0101/et0101.pdf", 4, {})}, viewerForm());
    // The group, the subgroup and the page are joined by &rsaquo; and &middot;.
    EXPECT_NE(html.find("<span class='lugar'>01 - Serviços Preliminares &rsaquo; 0101 - Canteiro de Obras &middot; "
                        "página 4</span>"),
              std::string::npos)
        << html;
    EXPECT_EQ(documentCountText(1), "1 documento");
    // One document takes the singular, and thousands are separated by dots.
    EXPECT_EQ(documentCountText(1234567), "1.234.567 documentos");
}

// The cases show that "not available" wins even when there are results, and that a query of only
// syntax characters counts as no words.
TEST(FullTextPage, SaysWhyNothingIsListed) {
    fulltext::Results none;
    fulltext::Results some;
    some.total = 1;
    some.hits.push_back(hit("T", "a.pdf", 1, {}));
    struct Case {
        const char* query;
        const fulltext::Results& results;
        bool available;
        const char* says;
    } cases[] = {
        {"manta", some, false, "A busca no texto dos documentos não está disponível neste CD."},
        {"  \"* ^ ( ) -", none, true, "Digite uma ou mais palavras para buscar no texto dos documentos."},
        {"", none, true, "Digite uma ou mais palavras para buscar no texto dos documentos."},
        {"zarabatana", none, true, "Nenhum documento cont&eacute;m estas palavras."},
    };
    for (const Case& c : cases) {
        // The 100 is the most hits the page lists. "/cd/" is passed as the folder.
        const std::string page = fullTextPageText(c.query, c.results, c.available, "/cd/", 100);
        EXPECT_NE(page.find(c.says), std::string::npos) << c.query << "\n" << page;
        // None of these pages lists a document.
        EXPECT_EQ(page.find("class='documento'"), std::string::npos) << c.query;
    }
}

TEST(FullTextPage, TellsTheTotalAndThatOnlyTheFirstAreListed) {
    fulltext::Results results;
    results.total = 250;
    for (int i = 0; i < 2; ++i)
        results.hits.push_back(hit("T" + std::to_string(i), "a.pdf", 1, {}));
    // A limit of 2 below a total of 250 adds the note that only the first are listed.
    const std::string page = fullTextPageText("concreto", results, true, "/cd/", 2);
    EXPECT_NE(page.find("250 documentos encontrados."), std::string::npos);
    EXPECT_EQ(count(page, "class='documento'"), 2u);
    EXPECT_NE(page.find("Mostrando os 2 primeiros."), std::string::npos);
    // Every line of the page ends in CR LF.
    EXPECT_EQ(count(page, "\n"), count(page, "\r\n"));
    // A query of thousands of characters is echoed cut short.
    const std::string longQuery(10000, 'a');
    // The echo of the query is cut, so the page grows by less than 400 bytes.
    EXPECT_LT(fullTextPageText(longQuery, results, true, "/cd/", 2).size(), page.size() + 400);
}

TEST(FullTextPage, KeepsItsForm) {
    fulltext::Results results;
    results.total = 2;
    results.hits.push_back(hit("Impermeabilização <lajes>", "ET01/ET0101/et0101.pdf", 2,
                               {{"aplicar ", false}, {"manta", true}, {" asfáltica ≥ 3 mm & 'primer'", false}}));
    results.hits.push_back(hit("Leia-me", "ET01/ET0101/leia.html", 1, {{"manta", true}}));
    std::string bytes;
    // The page text is converted to Windows-1252 before it is compared, as the golden file holds
    // the bytes on disk.
    qelm::text::appendWindows1252(bytes, fullTextPageText("manta", results, true, "/cd/", 100));
    expectGoldenPage(bytes, "busca_manta.html", "");
}

// The page the viewer writes, from the catalogue's own index of documents made here.
class FullTextSearchOnCatalogue : public ViewerFixture {
protected:
    // Writes a document under the catalogue's tree, creating its folders as needed.
    void writeDocument(const std::string& relative, const std::string& text) {
        const std::filesystem::path file = arvore() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // The tree the index reads lies at cd/arvore below the test's system folder.
    std::filesystem::path arvore() const { return std::filesystem::path(sysDir()) / "cd" / "arvore"; }
};

TEST_F(FullTextSearchOnCatalogue, WithoutAnIndexThePageSaysTheSearchIsNotAvailable) {
    // No index has been built yet in this test.
    EXPECT_FALSE(core().fullTextAvailable());
    const std::string path = core().SearchFullText("manta");
    EXPECT_EQ(path, page(kFullTextFile));
    EXPECT_NE(readBytes(path).find(latin1("A busca no texto dos documentos não está disponível neste CD.")),
              std::string::npos);
}

TEST_F(FullTextSearchOnCatalogue, ListsTheDocumentThatHoldsTheWordInItsBody) {
    group(1, "01", "Serviços Preliminares");
    subgroup(10, 1, "0101", "Canteiro");
    document(100, 10, "ET010101", "Impermeabilização de lajes", "et010101.txt", "01/0101/", "ET");
    document(101, 10, "ET010102", "Alvenaria", "et010102.txt", "01/0101/", "ET");
    writeDocument("01/0101/et010101.txt", "Aplicar manta asfáltica sobre a laje, com primer.");
    writeDocument("01/0101/et010102.txt", "Blocos cerâmicos assentados com argamassa de traço 1:3.");
    // Indexes the documents listed in the catalogue file from their files under arvore.
    fulltext::buildIndex(std::filesystem::path(sysDir()) / kCatalogFile, arvore());

    EXPECT_TRUE(core().fullTextAvailable());
    // "asfaltica" without an accent finds "asfáltica". The mark shows the word as written in the
    // document.
    const std::string bytes = readBytes(core().SearchFullText("asfaltica"));
    EXPECT_NE(bytes.find("1 documento encontrado."), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(latin1("Impermeabilização de lajes")), std::string::npos);
    // A .txt document is linked without a #page fragment.
    EXPECT_NE(bytes.find("href='/cd/arvore/01/0101/et010101.txt'"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(latin1("<b class='achado'>asfáltica</b>")), std::string::npos) << bytes;
    // The other document lacks the word and is not listed.
    EXPECT_EQ(bytes.find("Alvenaria"), std::string::npos);
    // Words written as FTS5 syntax are words all the same: a page, never an error.
    for (const char* hostile : {"\"", "*", "manta OR (", "NEAR(a b)", "-manta ^laje", "col:manta"})
        EXPECT_NO_THROW(core().SearchFullText(hostile)) << hostile;
}

} // namespace
} // namespace qelm::viewer::test
