// Searching the sample CD as its readers type: stems, accents, word order, OR, exclusions,
// the kinds and groups of the catalogue, price and materials rows, suggestions.
#include "testsupport.h"

#include <qelmcat/indexcommand.h>
#include <qelmcat/samplebuilder.h>

#include <fulltext/searcher.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>

namespace qelm::qelmcat {
namespace {

using fulltext::Kind;
using fulltext::LastWord;
using fulltext::Results;
using fulltext::RowHit;
using fulltext::Searcher;
using fulltext::SearchOptions;
using fulltext::Suggestion;

// The same bound goes into every search of the file, so the typed and meant queries of a
// comparison are cut off alike.
constexpr int kAll = 10000;

// One sample, indexed once for every test of the file.
class SampleSearch : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. It builds the sample CD in a temporary folder
    // and indexes it, and every test then only reads that index, so no test may change it.
    static void SetUpTestSuite() {
        s_root = std::make_unique<test::ScopedRoot>();
        s_dir = std::make_unique<test::TempDir>();
        buildSample(s_dir->path(), 1);
        // What indexCd writes to these streams is not checked. A bad index shows up in the
        // searches below rather than here.
        std::ostringstream out, errors;
        indexCd(s_dir->path(), out, errors);
    }
    static void TearDownTestSuite() {
        // Resets in reverse order of creation, so the folder goes while the root is still in
        // place.
        s_dir.reset();
        s_root.reset();
    }

    // Opens a new Searcher on the index for each query and asks from position 0 with the shared
    // bound.
    static Results search(const std::string& query, SearchOptions options = {}) {
        return Searcher(s_dir->path() / "dbqelmcd.swd").search(query, 0, kAll, options);
    }

    // Collects the ids into a set, so order and repeated hits do not matter when two result sets
    // are compared.
    static std::set<std::int64_t> documents(const Results& results) {
        std::set<std::int64_t> ids;
        for (const fulltext::Hit& hit : results.hits)
            ids.insert(hit.documentId);
        return ids;
    }

    static std::set<std::string> rowCodes(const Results& results) {
        std::set<std::string> codes;
        for (const RowHit& row : results.rows)
            codes.insert(row.code);
        return codes;
    }

    // Static and shared by every test of the suite; they are held by pointer so that they are
    // created only in SetUpTestSuite.
    static inline std::unique_ptr<test::ScopedRoot> s_root;
    static inline std::unique_ptr<test::TempDir> s_dir;
};

// Two ways of writing what a reader means find the same documents and rows, and something.
struct SameCase {
    std::string typed, meant;
    const char* why;
};

TEST_F(SampleSearch, InflectionsAccentsCaseAndOrderFindTheSame) {
    const std::vector<SameCase> cases = {
        {"concretos", "concreto", "a plural finds the singular"},
        {"impermeabilizações", "impermeabilização", "a plural in -ções"},
        {"demolicoes", "Demolições", "no accents, small letters"},
        {"vergalhao", "vergalhões", "-ão and -ões without accents"},
        {"janelas aço", "Janela de Aço", "any order, a plural, the small word de skipped"},
        {"aço janela", "janelas aço", "word order"},
        {"TUBOS", "tubo", "capitals and a plural"},
    };
    for (const SameCase& c : cases) {
        const Results typed = search(c.typed);
        const Results meant = search(c.meant);
        // Without this check, a pair where both queries find nothing would pass the equality
        // checks below.
        EXPECT_GT(typed.total + typed.rowTotal, 0) << c.why << ": " << c.typed;
        EXPECT_EQ(documents(typed), documents(meant)) << c.why << ": " << c.typed;
        EXPECT_EQ(rowCodes(typed), rowCodes(meant)) << c.why << ": " << c.typed;
    }
}

TEST_F(SampleSearch, PriceAndMaterialsRowsAreHitsOfTheirOwn) {
    const Results windows = search("janelas aço");
    const RowHit* window = nullptr;
    // The loop keeps the last row with code 080401, so a later duplicate would be the one checked.
    for (const RowHit& row : windows.rows)
        if (row.code == "080401")
            window = &row;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->kind, RowHit::Kind::Service);
    EXPECT_EQ(window->description, "Janela de aço basculante, 1,00 x 1,00 m");
    EXPECT_EQ(window->unit, "un");
    EXPECT_EQ(window->price, "480,08");
    // The service 080401 links to its subgroup, whose code is the service code with its last two
    // digits set to 00, written behind an asterisk.
    EXPECT_EQ(window->pageLink, "*080400") << "the subgroup's price table";
    EXPECT_EQ(windows.rows.at(0).code, "080400") << "the row with the words as typed (Janelas) first";

    const Results bars = search("vergalhao");
    const RowHit* bar = nullptr;
    for (const RowHit& row : bars.rows)
        if (row.code == "M030101001")
            bar = &row;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->kind, RowHit::Kind::Material);
    EXPECT_EQ(bar->unit, "barra");
    EXPECT_EQ(bar->price, "27,77");
    // The material M030101001 links to the code with its last three digits set to 000, plus the
    // level.
    EXPECT_EQ(bar->pageLink, "?M030101000?n=3") << "the level-3 page that lists the item";
    std::string marked;
    // Only the matched parts of the snippet are joined. The query was typed without an accent, yet
    // the marked text is the accented word as stored.
    for (const fulltext::SnippetPart& part : bar->snippet)
        if (part.matched)
            marked += part.text;
    EXPECT_EQ(marked, "Vergalhão");

    // A service code finds its row; "tubo" the rows that hold it.
    EXPECT_EQ(rowCodes(search("080401")), std::set<std::string>{"080401"});
    EXPECT_GT(search("tubo").rowTotal, 20);
}

TEST_F(SampleSearch, OrAndExclusionsWorkOnDocumentsAndRows) {
    const Results either = search("vergalhao OR janela");
    std::set<RowHit::Kind> kinds;
    for (const RowHit& row : either.rows)
        kinds.insert(row.kind);
    EXPECT_EQ(kinds, (std::set<RowHit::Kind>{RowHit::Kind::Service, RowHit::Kind::Material}));
    // This equality holds only while no sample row matches both vergalhao and janela.
    EXPECT_EQ(either.rowTotal, search("vergalhao").rowTotal + search("janela").rowTotal);

    const Results tubes = search("tubo");
    const Results withoutPvc = search("tubo -pvc");
    EXPECT_LT(withoutPvc.rowTotal, tubes.rowTotal);
    for (const RowHit& row : withoutPvc.rows)
        EXPECT_EQ(row.description.find(" PVC"), std::string::npos) << row.description;
    EXPECT_LE(withoutPvc.total, tubes.total);
}

TEST_F(SampleSearch, AKindOrAGroupLimitsTheSearch) {
    // An empty group code leaves the search unlimited by group, so with(kind) limits by kind
    // alone.
    auto with = [](Kind kind, std::string group = {}) {
        SearchOptions options;
        options.kind = kind;
        options.groupCode = std::move(group);
        return options;
    };
    const Results prices = search("tubo", with(Kind::Prices));
    EXPECT_GT(prices.rowTotal, 0);
    for (const RowHit& row : prices.rows)
        EXPECT_EQ(row.kind, RowHit::Kind::Service);
    for (const fulltext::Hit& hit : prices.hits)
        EXPECT_EQ(hit.documentType, "TP");

    const Results materials = search("tubo", with(Kind::Materials));
    EXPECT_GT(materials.rowTotal, 0);
    // Materials rows only: the materials kind finds no documents at all.
    EXPECT_EQ(materials.total, 0);
    for (const RowHit& row : materials.rows)
        EXPECT_EQ(row.kind, RowHit::Kind::Material);

    for (const auto& [kind, query] : std::vector<std::pair<Kind, std::string>>{
             {Kind::Specifications, "concreto"}, {Kind::Drawings, "obra"}, {Kind::Manuals, "catálogo"}}) {
        const Results only = search(query, with(kind));
        EXPECT_LT(only.total, search(query).total) << query;
        EXPECT_GT(only.total, 0) << static_cast<int>(kind);
        EXPECT_EQ(only.rowTotal, 0);
        for (const fulltext::Hit& hit : only.hits) {
            if (kind == Kind::Specifications) {
                EXPECT_EQ(hit.documentType, "ET");
            } else if (kind == Kind::Drawings) {
                EXPECT_EQ(hit.documentType, "DP");
            } else {
                // Manuals are told apart by a group code beginning with MO, the section code used
                // in the sample.
                EXPECT_EQ(hit.groupCode.substr(0, 2), "MO");
            }
        }
    }

    const Results group = search("tubo", with(Kind::All, "12"));
    EXPECT_GT(group.rowTotal, 0);
    EXPECT_LT(group.rowTotal, search("tubo").rowTotal);
    // Rows are limited by the first two digits of their code, while document hits must have
    // exactly the group code 12.
    for (const RowHit& row : group.rows)
        EXPECT_EQ(row.code.substr(0, 2), "12");
    for (const fulltext::Hit& hit : group.hits)
        EXPECT_EQ(hit.groupCode, "12");

    EXPECT_EQ(fulltext::kindNamed("Especificações"), Kind::Specifications);
    EXPECT_EQ(fulltext::kindNamed("precos"), Kind::Prices);
    EXPECT_EQ(fulltext::kindNamed("MATERIAIS"), Kind::Materials);
    EXPECT_EQ(fulltext::kindNamed("tudo"), Kind::All);
}

TEST_F(SampleSearch, SuggestionsFromTheSecondCharacter) {
    Searcher searcher(s_dir->path() / "dbqelmcd.swd");
    // One character gives an empty list rather than everything that starts with j.
    EXPECT_TRUE(searcher.suggest("j").empty()) << "one character is too little";

    const std::vector<Suggestion> windows = searcher.suggest("jan");
    ASSERT_FALSE(windows.empty());
    EXPECT_LE(windows.size(), 8u);
    std::set<Suggestion::Kind> kinds;
    std::set<std::string> texts;
    for (const Suggestion& suggestion : windows) {
        kinds.insert(suggestion.kind);
        EXPECT_TRUE(texts.insert(suggestion.text).second) << "listed twice: " << suggestion.text;
    }
    EXPECT_TRUE(kinds.contains(Suggestion::Kind::Service));

    const std::vector<Suggestion> bars = searcher.suggest("vergalh");
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars[0].kind, Suggestion::Kind::Material);
    EXPECT_EQ(bars[0].pageLink.substr(0, 2), "?M");

    // Typed digits give code suggestions. In the sample every code starting with 0804 lies in
    // subgroup 080400, so all of them share one link.
    const std::vector<Suggestion> codes = searcher.suggest("0804");
    ASSERT_FALSE(codes.empty());
    for (const Suggestion& suggestion : codes) {
        EXPECT_EQ(suggestion.kind, Suggestion::Kind::Code);
        EXPECT_EQ(suggestion.code.substr(0, 4), "0804");
        EXPECT_EQ(suggestion.pageLink, "*080400");
    }

    const std::vector<Suggestion> titles = searcher.suggest("especifica");
    // Exactly 8, the same bound checked at most above. Changing that bound breaks this line.
    EXPECT_EQ(titles.size(), 8u);
    EXPECT_EQ(titles.at(0).kind, Suggestion::Kind::Document);
    EXPECT_GT(titles.at(0).documentId, 0);

    // Whatever is typed gives suggestions or none, never an error.
    for (const std::string& typed : std::vector<std::string>{
             "\"", "-", "OR", "* *", "(a", "'; DROP TABLE arquivos; --", "M", "M0", "0", std::string(5000, 'x'),
             std::string("a\0b", 3), "NEAR(a b)", "codigo:tubo", "\xff\xfe"})
        EXPECT_NO_THROW(searcher.suggest(typed)) << typed.substr(0, 20);
}

TEST_F(SampleSearch, TheHelpSaysHowToSearch) {
    const std::string_view html = fulltext::searchHelpHtml();
    EXPECT_NE(html.find("<h2>Como buscar</h2>"), std::string_view::npos);
    for (const char* example : {"janela OR porta", "-cobre", "impermeab*", "\"tubo de aço\"", "concretos"})
        EXPECT_NE(html.find(example), std::string_view::npos) << example;
    // The plain-text help must carry the same heading as the HTML help.
    EXPECT_NE(fulltext::searchHelpText().find("Como buscar"), std::string_view::npos);
}

} // namespace
} // namespace qelm::qelmcat
