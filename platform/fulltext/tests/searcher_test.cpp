/*
 * Tests the full-text Searcher against a small catalogue of Portuguese construction documents,
 * built anew in a temporary file for each test. SetUp writes the catalogue tables first and then
 * an index of the same documents into that same file, so every test starts with both. Some tests
 * call writeIndex again with their own documents, and that index takes the place of the first. The
 * table-driven test runs every MatchCase and compares the set of document ids, the total and the
 * hit count. The other tests check a hit's fields and best page, snippet marking, ranking, paging,
 * a catalogue without an index, and index replacement.
 */
#include "testcatalogue.h"

#include <fulltext/searcher.h>
#include <testsupport/tempdir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace qelm::fulltext {
namespace {

using test::TestDocument;

// Document 1 has two pages, and "ação" and "traço" occur only on its second, which the best-page
// test relies on. Document 4 holds the words AND, OR and NOT, so the operator cases have plain
// text to match.
const std::vector<TestDocument> kDocuments = {
    {1,
     "Impermeabilização de lajes",
     {"A manta asfáltica é aplicada sobre a laje regularizada, conforme a NBR 9575.",
      "Página dois: a ação do concreto sobre a manta; argamassa de traço 1:3 de cimento e areia."}},
    {2, "Concreto armado", {"Estruturas de concreto conforme a NBR 6118, armadura de aço CA-50."}},
    {3, "Pintura", {"Tinta acrílica sobre reboco impermeabilizante."}},
    {4,
     "Alvenaria de vedação",
     {"Blocos cerâmicos assentados com argamassa de traço 1:2:8. Os operadores AND OR NOT não são palavras-chave."}},
};

// Each test gets its own temporary directory and catalogue file, so an index written by one test
// never reaches another.
class SearcherTest : public ::testing::Test {
protected:
    // The catalogue must exist before the index, because writeIndex opens the same file with
    // IndexWriter and adds to it.
    void SetUp() override {
        test::createCatalogue(m_file, kDocuments);
        test::writeIndex(m_file, kDocuments);
    }

    // m_dir is declared before m_file, so it is already constructed when m_file's initializer
    // calls m_dir.path(). Swapping the two declarations would read a directory that does not exist
    // yet.
    qelm::testing::TempDir m_dir;
    std::filesystem::path m_file = m_dir.path() / "dbqelmcd.swd";
};

// One search with the exact set of document ids it must return, held as a set because the cases do
// not fix the order.
struct MatchCase {
    std::string query;
    // Whole treats the last word like any other. Prefix treats it as a word still being typed. The
    // "impermeab" cases show the difference.
    LastWord lastWord;
    std::set<std::int64_t> documents; // the documents listed, in any order
    // Printed with the query whenever an expectation fails, so the failing case can be found in
    // the list.
    const char* why;
};

// Keeps failure messages short and on one line. It takes at most the first 60 bytes and turns each
// byte below 0x20 into '?'. The comparison is on the unsigned value, so UTF-8 accent bytes (0x80
// and above) pass through. For example, "manta\0asfáltica" prints as "manta?asfáltica", and a
// 10,000-byte query prints as its first 60 bytes.
std::string printable(const std::string& text) {
    std::string result;
    for (char c : text.substr(0, 60))
        result += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return result;
}

// No expected set has more than four ids, so the limit of 20 used below never cuts a result short.
const std::vector<MatchCase> kMatchCases = {
    // Case and accents do not matter, either way.
    {"acao", LastWord::Whole, {1}, "no accents finds accents"},
    {"AÇÃO", LastWord::Whole, {1}, "capitals with accents"},
    {"ceramicos", LastWord::Whole, {4}, "accent dropped"},
    {"impermeabilizacao", LastWord::Whole, {1, 3}, "title word without accents, and its stem's impermeabilizante"},
    // Every word is required, in the title or the page.
    {"Manta Asfaltica", LastWord::Whole, {1}, "two words"},
    {"concreto pintura", LastWord::Whole, {}, "no document has both"},
    {"impermeabilização manta", LastWord::Whole, {1}, "a title word and a page word"},
    {"concreto", LastWord::Whole, {1, 2}, "one word in two documents"},
    // Prefixes.
    {"impermeab*", LastWord::Whole, {1, 3}, "a star makes a prefix"},
    {"impermeab", LastWord::Whole, {}, "without it the word is whole"},
    {"impermeab", LastWord::Prefix, {1, 3}, "as-you-type: the last word is a prefix"},
    {"manta impermeab", LastWord::Prefix, {1}, "only the last word"},
    {"impermeab manta", LastWord::Prefix, {}, "not the first"},
    {"impermeab ", LastWord::Prefix, {}, "a blank ends the word being typed"},
    {"manta manta impermeab", LastWord::Prefix, {1}, "a repeated word changes nothing"},
    {"arg*", LastWord::Whole, {1, 4}, "short prefix"},
    {"argamassa t", LastWord::Prefix, {}, "one character typed is a whole word yet"},
    {"argamassa tr", LastWord::Prefix, {1, 4}, "two characters are a prefix"},
    {"a*", LastWord::Whole, {1, 2, 3, 4}, "a star asks for the prefix of one character"},
    // Phrases.
    {"\"manta asfáltica\"", LastWord::Whole, {1}, "a phrase"},
    {"\"asfáltica manta\"", LastWord::Whole, {}, "a phrase keeps its order"},
    {"\"manta asf\"*", LastWord::Whole, {1}, "a phrase with a prefix"},
    {"\"manta asf", LastWord::Prefix, {1}, "an open phrase being typed"},
    {"traço 1:3", LastWord::Whole, {1}, "a mix ratio is a phrase of its numbers"},
    {"1:2:8", LastWord::Whole, {4}, "three numbers"},
    {"NBR 6118", LastWord::Whole, {2}, "a norm"},
    {"\"nbr 6118\"", LastWord::Whole, {2}, "a norm as a phrase"},
    // Operators and marks are plain text.
    {"AND", LastWord::Whole, {4}, "an operator is a word"},
    {"concreto OR pintura", LastWord::Whole, {1, 2, 3}, "either word"},
    {"concreto OR", LastWord::Whole, {}, "OR at the end is a word"},
    {"OR concreto", LastWord::Whole, {}, "OR at the start is a word"},
    {"manta OR pintura reboco", LastWord::Whole, {3}, "OR joins the two words beside it only"},
    {"concreto -manta", LastWord::Whole, {2}, "a minus leaves out"},
    {"concreto -\"manta asfáltica\"", LastWord::Whole, {2}, "a minus leaves out a phrase"},
    {"concreto - manta", LastWord::Whole, {1}, "a minus alone is not an exclusion"},
    {"-pintura -concreto", LastWord::Whole, {}, "only exclusions: searched as words, both required"},
    {"estrutura", LastWord::Whole, {2}, "a singular finds the plural (stem)"},
    {"impermeabilizantes", LastWord::Whole, {1, 3}, "a plural finds the singular and the title's noun"},
    {"\"impermeabilizantes\"", LastWord::Whole, {}, "a phrase stays exact"},
    {"blocos cerâmico", LastWord::Whole, {4}, "stems with accents"},
    {"concreto NOT pintura", LastWord::Whole, {}, "NOT does not exclude"},
    {"-pintura", LastWord::Whole, {3}, "a lone exclusion is a word"},
    {"+concreto", LastWord::Whole, {1, 2}, "a plus is ignored"},
    {"(concreto)", LastWord::Whole, {1, 2}, "parentheses"},
    {"NEAR(manta laje)", LastWord::Whole, {}, "NEAR is a word"},
    {"titulo:concreto", LastWord::Whole, {}, "no column filter: a phrase of two words"},
    {"concreto^", LastWord::Whole, {1, 2}, "a caret"},
    {"{titulo texto}: concreto", LastWord::Whole, {}, "braces"},
    {"*", LastWord::Whole, {}, "a lone star"},
    {"* concreto", LastWord::Whole, {1, 2}, "a lone star beside a word"},
    {"\"", LastWord::Whole, {}, "a lone quote"},
    {"\"\"\"\"", LastWord::Whole, {}, "empty phrases"},
    {"\"manta", LastWord::Whole, {1}, "an unbalanced quote opens a phrase to the end"},
    {"manta\"", LastWord::Whole, {1}, "a quote after the word"},
    {"man\"ta", LastWord::Whole, {}, "a quote splits the word"},
    {std::string("manta\0asfáltica", 16), LastWord::Whole, {1}, "NUL separates words"},
    {std::string("\0", 1), LastWord::Whole, {}, "NUL alone"},
    {"'; DROP TABLE arquivos; --", LastWord::Whole, {}, "SQL is text"},
    {"", LastWord::Prefix, {}, "empty"},
    {"   \t ", LastWord::Prefix, {}, "blanks"},
    {std::string(10000, 'a'), LastWord::Whole, {}, "10,000 characters of one word"},
    {std::string(10000, '('), LastWord::Prefix, {}, "10,000 parentheses"},
    {[] {
         // Repeats "concreto " (9 bytes) until the text reaches at least 10,000 bytes: 1,112
         // copies, 10,008 bytes. The trailing blank ends the last word, so under Prefix every copy
         // is the whole word, and the expected result is documents 1 and 2.
         std::string text;
         while (text.size() < 10000)
             text += "concreto ";
         return text;
     }(),
     LastWord::Prefix,
     {1, 2},
     "10,000 characters of one word repeated"},
    {[] {
         // Each repeat is 12 bytes, so 834 copies give 10,008 bytes of quotes, OR, parentheses and
         // stars. No document holds both "a" as a whole word and a word starting with "b", so
         // nothing is expected.
         std::string text;
         while (text.size() < 10000)
             text += "\"a\" OR (b*) ";
         return text;
     }(),
     LastWord::Prefix,
     {},
     "10,000 characters of operators"},
};

// For every case it checks three things: the ids found, that the total equals the number of
// expected documents, and that no document appears twice among the hits.
TEST_F(SearcherTest, MatchesAsAReaderExpects) {
    Searcher searcher(m_file);
    ASSERT_TRUE(searcher.available());
    for (const MatchCase& c : kMatchCases) {
        Results results = searcher.search(c.query, 0, 20, c.lastWord);
        std::set<std::int64_t> found;
        for (const Hit& hit : results.hits)
            found.insert(hit.documentId);
        // The message carries the case's reason and its query made printable, because a bare set
        // mismatch would not say which of the many cases failed.
        EXPECT_EQ(found, c.documents) << c.why << ": [" << printable(c.query) << "]";
        EXPECT_EQ(results.total, static_cast<std::int64_t>(c.documents.size())) << c.why;
        EXPECT_EQ(results.hits.size(), found.size()) << c.why << ": one hit per document";
    }
    // After all the cases, including the one written as SQL, the catalogue still has its four
    // document rows.
    EXPECT_EQ(test::queryRows(m_file, "SELECT count(*) FROM arquivos"), std::vector<std::string>{"4"});
}

// "ação" occurs only in document 1, and only on its second page. The descriptive fields come from
// the rows createCatalogue inserted: code "ET0101" plus the id gives "ET01011", and file is the
// default path "01/010100/" plus the default name "doc1.pdf". search is called here without the
// last-word argument.
TEST_F(SearcherTest, AHitCarriesItsDocumentPlaceAndBestPage) {
    Searcher searcher(m_file);
    Results results = searcher.search("ação", 0, 20);
    ASSERT_EQ(results.hits.size(), 1u);
    const Hit& hit = results.hits[0];
    EXPECT_EQ(hit.documentId, 1);
    EXPECT_EQ(hit.documentCode, "ET01011");
    EXPECT_EQ(hit.documentType, "ET");
    EXPECT_EQ(hit.title, "Impermeabilização de lajes");
    EXPECT_EQ(hit.groupCode, "01");
    EXPECT_EQ(hit.groupName, "Serviços Preliminares");
    EXPECT_EQ(hit.subgroupCode, "010100");
    EXPECT_EQ(hit.subgroupName, "Instalação do Canteiro");
    EXPECT_EQ(hit.file, "01/010100/doc1.pdf");
    EXPECT_EQ(hit.page, 2);

    // The page with the most of the words is the best.
    EXPECT_EQ(searcher.search("manta", 0, 20).hits.at(0).page, 1);
    EXPECT_EQ(searcher.search("traço", 0, 20).hits.at(0).page, 2);
}

// The query is typed without accents, yet the matched runs come back in the stored spelling
// "asfáltica". The whole snippet still contains the sentence as stored.
TEST_F(SearcherTest, SnippetsMarkTheMatchedRunsInTheStoredText) {
    Searcher searcher(m_file);
    Results results = searcher.search("manta asfaltica", 0, 20);
    ASSERT_EQ(results.hits.size(), 1u);
    std::string whole;
    std::vector<std::string> matched;
    for (const SnippetPart& part : results.hits[0].snippet) {
        whole += part.text;
        if (part.matched)
            matched.push_back(part.text);
    }
    EXPECT_EQ(matched, (std::vector<std::string>{"manta", "asfáltica"})) << whole;
    EXPECT_NE(whole.find("A manta asfáltica é aplicada sobre a laje"), std::string::npos) << whole;

    // A page whose text holds control characters comes back without them.
    const std::vector<TestDocument> withControls = {{7, "Controle", {"antes\x01 meio\x02\tdepois\nfim\x7F"}}};
    // This replaces the fixture's index with one page. That page holds 0x01 and 0x02 bytes, a tab,
    // a newline and 0x7F among the words.
    test::writeIndex(m_file, withControls);
    // A new Searcher is built after the index is rewritten. Brackets mark the matched runs, so the
    // expectation shows both the stripped control characters and the single blanks left between
    // words.
    Results controls = Searcher(m_file).search("meio", 0, 20);
    ASSERT_EQ(controls.hits.size(), 1u);
    std::string text;
    for (const SnippetPart& part : controls.hits[0].snippet)
        text += (part.matched ? "[" : "") + part.text + (part.matched ? "]" : "");
    EXPECT_EQ(text, "antes [meio] depois fim");
}

// Document 1 has the word seven times in its body and document 2 has it only in its title. The
// title hit must still come first. The two body-only hits then follow in bm25 order.
TEST_F(SearcherTest, TitleHitsComeBeforeBodyHits) {
    const std::vector<TestDocument> documents = {
        {1, "Memorial descritivo", {"cimento cimento cimento cimento cimento cimento cimento"}},
        {2, "Cimento Portland", {"Saco de 50 kg."}},
        {3, "Agregados", {"areia e brita; cimento"}},
    };
    test::writeIndex(m_file, documents);
    Results results = Searcher(m_file).search("cimento", 0, 20);
    ASSERT_EQ(results.hits.size(), 3u);
    EXPECT_EQ(results.hits[0].documentId, 2) << "the title hit first";
    EXPECT_EQ(results.hits[1].documentId, 1) << "then by bm25: the page full of the word";
    EXPECT_EQ(results.hits[2].documentId, 3);
}

// Document 2 has "concreto" once and document 1 has "concretos" five times. The exact form must
// still rank first. Other forms still match and are marked in the snippet, while the quoted phrase
// matches only the exact form.
TEST_F(SearcherTest, TheWordAsTypedRanksAboveItsOtherForms) {
    const std::vector<TestDocument> documents = {
        {1, "Memorial", {"concretos concretos concretos concretos concretos"}},
        {2, "Agregados", {"areia, brita e concreto"}},
        {3, "Formas", {"concretagem de concretas"}},
    };
    test::writeIndex(m_file, documents);
    Searcher searcher(m_file);
    Results results = searcher.search("concreto", 0, 20);
    ASSERT_EQ(results.hits.size(), 3u);
    EXPECT_EQ(results.hits[0].documentId, 2) << "the word itself, once, before a page full of its plural";
    std::string matched;
    for (const SnippetPart& part : results.hits[1].snippet)
        if (part.matched)
            matched += "[" + part.text + "]";
    EXPECT_NE(matched.find("[concretos"), std::string::npos) << "other forms are marked in the snippet: " << matched;
    EXPECT_EQ(searcher.search("\"concreto\"", 0, 20).total, 1) << "a phrase is exact";
}

// The second and third arguments are the offset and the count of hits. The total always counts
// every matching document, whatever page is asked for: with 2 matches, offset 5 gives no hits but
// a total of 2, and so does a count of 0.
TEST_F(SearcherTest, PagesOfResultsKeepTheTotal) {
    Searcher searcher(m_file);
    Results all = searcher.search("argamassa", 0, 20);
    ASSERT_EQ(all.total, 2);
    ASSERT_EQ(all.hits.size(), 2u);
    Results first = searcher.search("argamassa", 0, 1);
    Results second = searcher.search("argamassa", 1, 1);
    Results past = searcher.search("argamassa", 5, 1);
    EXPECT_EQ(first.total, 2);
    EXPECT_EQ(second.total, 2);
    EXPECT_EQ(past.total, 2);
    ASSERT_EQ(first.hits.size(), 1u);
    ASSERT_EQ(second.hits.size(), 1u);
    EXPECT_EQ(first.hits[0].documentId, all.hits[0].documentId);
    EXPECT_EQ(second.hits[0].documentId, all.hits[1].documentId);
    EXPECT_TRUE(past.hits.empty());
    EXPECT_TRUE(searcher.search("argamassa", 0, 0).hits.empty());
    EXPECT_EQ(searcher.search("argamassa", -3, -1).total, 2) << "negative numbers read as none";
}

// A catalogue with its tables but no index. The constructor succeeds, available() is false, and
// search returns an empty result instead of failing.
TEST_F(SearcherTest, ACatalogueWithoutIndexIsNotAvailable) {
    qelm::testing::TempDir dir;
    std::filesystem::path file = dir.path() / "antigo.swd";
    test::createCatalogue(file, kDocuments);
    Searcher searcher(file);
    EXPECT_FALSE(searcher.available());
    Results results = searcher.search("concreto", 0, 20);
    EXPECT_EQ(results.total, 0);
    EXPECT_TRUE(results.hits.empty());

    // A file that does not exist makes the constructor itself throw.
    EXPECT_THROW(Searcher(dir.path() / "nenhum.swd"), sqlite::Error);
}

// Writing a second index into the same file leaves only its document searchable.
TEST_F(SearcherTest, AnotherIndexTakesThePlaceOfTheFirst) {
    test::writeIndex(m_file, {{2, "Concreto armado", {"Nova página sobre formas de madeira."}}});
    Searcher searcher(m_file);
    EXPECT_EQ(searcher.search("formas", 0, 20).total, 1);
    EXPECT_EQ(searcher.search("manta", 0, 20).total, 0) << "the first index is gone";
    // The schema check asks that no object whose name contains "nova" remain after the
    // replacement. SQLite's LIKE ignores ASCII case here.
    EXPECT_EQ(test::queryRows(m_file, "SELECT count(*) FROM sqlite_schema WHERE name LIKE '%nova%'"),
              std::vector<std::string>{"0"});
}

} // namespace
} // namespace qelm::fulltext
