/*
 * Checks how browser addresses become viewer actions, and that the handlers carry them out. The
 * tables drive `classifyBeforeNavigate` and `classifyNavigateComplete` directly. They then drive
 * `NavigationHandlers` over `RecordingPages`, which only logs which generator was called and with
 * what. Finally the handlers run over the real `ViewerCore`, with pages written to the fixture's
 * system folder. Each handler event hands at most one generated page path to the navigator, in
 * event order, as `navigator.addresses` shows. The last test reads `href` values out of generated
 * pages and follows them back through both events, tying the page writers to the classifier.
 */
#include "recordingnavigator.h"
#include "viewerfixture.h"

#include <viewer/addressclassifier.h>
#include <viewer/navigationhandlers.h>
#include <viewer/navigator.h>
#include <viewer/pagegenerators.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace qelm::viewer {

// Lets gtest print an `AddressAction` in failure messages, with its kind as a plain number and its
// three text fields quoted.
void PrintTo(const AddressAction& action, std::ostream* out) {
    *out << "{kind " << static_cast<int>(action.kind) << ", '" << action.first << "', '" << action.second << "', '"
         << action.third << "'}";
}

namespace test {
namespace {

using Kind = AddressAction::Kind;

using Actions = std::vector<AddressAction>;

// Builders for expected actions: the fields a kind does not use are left empty, as the classifier
// leaves them.
AddressAction tm(const char* code, const char* level) {
    return {Kind::MaterialsTable, code, level, {}};
}
AddressAction sm(const char* code, const char* words) {
    return {Kind::ServiceSearch, code, words, {}};
}
AddressAction mt(const char* v1, const char* v2, const char* v3) {
    return {Kind::MaterialsSearch, v1, v2, v3};
}
AddressAction tp(const char* code) {
    return {Kind::PriceTable, code, {}, {}};
}
AddressAction index() {
    return {Kind::MaterialsIndex, {}, {}, {}};
}

// `before` is what `classifyBeforeNavigate` must return for `url`, `after` what
// `classifyNavigateComplete` must return; an empty list means the event ignores the address.
struct AddressCase {
    const char* url;
    Actions before;
    Actions after;
};

// Materials links are read only in the before event and every other form only in the complete
// event. A "*" address whose text also holds "=" and "&" yields two actions, the price table and a
// form-3 read.
const AddressCase kAddresses[] = {
    // form 1: materials links, read before navigation only
    {"file:///C:/x/tm.html?M010000000?n=1", {tm("M010000000", "1")}, {}},
    {"/root/system/tm.html?M010100000?n=2", {tm("M010100000", "2")}, {}},
    {"?M000000000?n=0", {tm("M000000000", "0")}, {}},
    {"file:///x/tm.html?M01?nX3rest", {tm("M01", "3")}, {}}, // any character stands after "?n"
    {"file:///x/tm.html?M01?n=", {tm("M01", "")}, {}},       // no level character
    {"file:///x/tm.html?M01?n", {tm("M01", "")}, {}},
    {"file:///x/tm.html?M01?N=1", {}, {}},           // "?n" is case-sensitive
    {"file:///x/tm.html?n=1", {tm("", "1")}, {}},    // "?n" is the first "?": empty code
    {"file:///x/tm.html?a?né1", {tm("a", "1")}, {}}, // the skipped character may be wide
    {"file:///x/tm.html?a?n=é", {tm("a", "é")}, {}},
    // form 2: the service search forms
    {"file:///C:/x/sm.html?codigo=0101&botao_buscar=buscar", {}, {sm("0101", "")}},
    {"file:///C:/x/sm.html?desc_servico=tubo+de+aco&botao_buscar2=buscar", {}, {sm("", "tubo+de+aco")}},
    {"file:///C:/x/sm.html?codigo=&botao_buscar=buscar", {}, {sm("", "")}},
    {"file:///C:/x/sm.html?codigo=01", {}, {sm("", "")}}, // no "&": the value is not read
    {"file:///C:/x/sm.html?codigo", {}, {sm("", "")}},
    {"file:///C:/x/sm.html?a&codigo=01&", {}, {sm("", "")}},        // "&" before "=": read as empty
    {"file:///C:/x/sm.html?DESC_SERVICO=x&b=1", {}, {sm("x", "")}}, // the name is compared exactly
    {"sm.html?desc_servico=%27%3B+DROP+TABLE&b", {}, {sm("", "%27%3B+DROP+TABLE")}},
    // form 3: the materials search form, by position
    {"file:///C:/x/tm.html?busca_codigo=&busca_desc=cimento&selecao=grupo&Submit=buscar",
     {},
     {mt("", "cimento", "grupo")}},
    {"file:///C:/x/tm.html?busca_codigo=M01&busca_desc=&selecao=preco&Submit=buscar", {}, {mt("M01", "", "preco")}},
    {"file:///C:/x/tm.html?busca_codigo=&busca_desc=&selecao=preco&Submit=buscar", {}, {}},
    {"file:///C:/x/tm.html?a=1&b=2&c=3", {}, {mt("1", "2", "")}}, // the last value needs an "&" after it
    {"file:///C:/x/other.html?a=1&b=2", {}, {mt("1", "", "")}},
    {"C:\\x\\sm.html?codigo=1&b=2", {}, {mt("1", "", "")}},      // only "/" ends the page name
    {"file:///C:/x/tm.html?x&a=1&b=2&", {}, {mt("", "1", "2")}}, // "&" before "=" in the first pair
    {"file:///C:/x/tm.html?abc", {}, {}},
    // forms 4 and 5: price table and materials index links
    {"file:///C:/x/*0101", {}, {tp("0101")}},
    {"*010101", {}, {tp("010101")}},
    {"file:///C:/x/*", {}, {tp("")}},
    {"file:///C:/x/*01*02#3", {}, {tp("01*02#3")}},
    {"file:///C:/x/sm.html#0101", {}, {index()}},
    {"#010100", {}, {index()}},
    {"file:///C:/x/*01=a&b=c&", {}, {tp("01=a&b=c&"), mt("a", "c", "")}}, // also run through the form-3 step
    // form 6: everything else
    {"file:///C:/cd/index.html", {}, {}},
    {"", {}, {}},
    {"about:blank", {}, {}},
};

// Both classifiers see every address, so each table row also checks that the other event leaves
// that address alone.
TEST(ViewerAddressClassifier, EveryAddressForm) {
    for (const AddressCase& c : kAddresses) {
        EXPECT_EQ(classifyBeforeNavigate(c.url), c.before) << "before: " << c.url;
        EXPECT_EQ(classifyNavigateComplete(c.url), c.after) << "after: " << c.url;
    }
}

// `strip` keeps what follows the last "/", so the backslash and bare forms reach `isUntitledFrame`
// whole. The expected results show a case-insensitive match against the whole name
// "untitledframe-3": a query, another number or a trailing "/" (which strips to empty) is no
// frame.
TEST(ViewerAddressClassifier, UntitledFrameInEitherSeparatorAndCase) {
    auto strip = [](const std::string& path) {
        std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    };
    struct Case {
        const char* url;
        bool frame;
    } cases[] = {
        {"file:///C:/x/UntitledFrame-3", true},
        {"C:\\x\\untitledframe-3", true},
        {"UNTITLEDFRAME-3", true},
        {"file:///C:/x/UntitledFrame-3?M01?n=1", false},
        {"file:///C:/x/UntitledFrame-4", false},
        {"file:///C:/x/UntitledFrame-3/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isUntitledFrame(c.url, strip), c.frame) << c.url;
}

// Ten thousand characters of code or words come back whole, so neither classifier cuts an address
// or a value to a fixed length.
TEST(ViewerAddressClassifier, LongAddressesAreReadWhole) {
    std::string code(10000, 'M');
    std::string url = "file:///x/tm.html?" + code + "?n=2";
    EXPECT_EQ(classifyBeforeNavigate(url), (Actions{{Kind::MaterialsTable, code, "2", {}}}));
    std::string words(10000, 'a');
    EXPECT_EQ(classifyNavigateComplete("file:///x/sm.html?desc_servico=" + words + "&b=1"),
              (Actions{{Kind::ServiceSearch, {}, words, {}}}));
}

// Records the generators the handlers call and answers with a page path.
class RecordingPages final : public PageGenerators {
public:
    // Generator calls in order, each written as name and arguments, for example "SM(0101,,)".
    std::vector<std::string> calls;
    std::string CreateQueryAndShowTP(const std::string& code) override {
        calls.push_back("TP(" + code + ")");
        return "/sys/tp.html";
    }
    std::string CreateQueryAndShowTM(const std::string& code, const std::string& level) override {
        calls.push_back("TM(" + code + "," + level + ")");
        return "/sys/tm.html";
    }
    // `SearchSM` takes code and words by reference so a generator may hand rewritten values back;
    // this recorder leaves them as they came.
    std::string SearchSM(std::string& code, std::string& words, const std::string& choice) override {
        calls.push_back("SM(" + code + "," + words + "," + choice + ")");
        return "/sys/sm.html";
    }
    std::string SearchMT(const std::string& code, std::string& words, const std::string& choice) override {
        calls.push_back("MT(" + code + "," + words + "," + choice + ")");
        return "/sys/tm.html";
    }
};

// `before` and `after` are the generator calls of each event, and `navigated` is every path the
// navigator received. The "sm.html#0101" row shows that the materials index action opens the
// general index as `TM(M000000000,0)`.
TEST(ViewerNavigationHandlers, EventsCallTheGeneratorAndNavigateToItsPage) {
    struct Case {
        const char* url;
        std::vector<std::string> before;
        std::vector<std::string> after;
        std::vector<std::string> navigated;
    } cases[] = {
        {"file:///C:/x/tm.html?M010000000?n=1", {"TM(M010000000,1)"}, {}, {"/sys/tm.html"}},
        {"file:///C:/x/sm.html?codigo=0101&botao_buscar=buscar", {}, {"SM(0101,,)"}, {"/sys/sm.html"}},
        {"file:///C:/x/tm.html?busca_codigo=&busca_desc=cimento&selecao=grupo&Submit=buscar",
         {},
         {"MT(,cimento,grupo)"},
         {"/sys/tm.html"}},
        {"file:///C:/x/*0101", {}, {"TP(0101)"}, {"/sys/tp.html"}},
        {"file:///C:/x/sm.html#0101", {}, {"TM(M000000000,0)"}, {"/sys/tm.html"}},
        {"file:///C:/x/UntitledFrame-3", {}, {}, {}},
        {"file:///C:/x/index.html", {}, {}, {}},
    };
    // One support object serves every case; pages, navigator and handlers are fresh per case, so
    // nothing recorded carries over.
    FakeSupport support;
    for (const Case& c : cases) {
        RecordingPages pages;
        RecordingNavigator navigator;
        NavigationHandlers handlers(pages, navigator, support);
        handlers.BeforeNavigate2(c.url);
        EXPECT_EQ(pages.calls, c.before) << c.url;
        // Cleared between the events so `after` holds only the calls of `NavigateComplete2`.
        pages.calls.clear();
        handlers.NavigateComplete2(c.url);
        EXPECT_EQ(pages.calls, c.after) << c.url;
        EXPECT_EQ(navigator.addresses, c.navigated) << c.url;
    }
}

// The handlers over the real generators: the page the address asks for is written.
class ViewerNavigation : public ViewerFixture {};

// One row each for the price page, the general index and the code search; the checked fragments
// show each page was written from these rows.
TEST_F(ViewerNavigation, AddressesBecomeTheirPages) {
    price("010100", "Canteiro", "", com::Variant::null());
    price("010101", "Barracão", "m²", 10.0);
    material("M010000000", "Aglomerantes");
    RecordingNavigator navigator;
    NavigationHandlers handlers(core(), navigator, support());

    handlers.NavigateComplete2("file:///x/*010100");
    EXPECT_NE(readBytes(page("tp.html")).find("<b>Canteiro</b>"), std::string::npos);
    handlers.BeforeNavigate2("file://" + page("tm.html") + "?M000000000?n=0");
    EXPECT_NE(readBytes(page("tm.html")).find("Aglomerantes"), std::string::npos);
    handlers.NavigateComplete2("file://" + page("sm.html") + "?codigo=99&botao_buscar=buscar");
    // The pages are written as Latin-1 bytes, so the expected text is converted before searching.
    EXPECT_NE(readBytes(page("sm.html")).find(latin1("pelo código 99[..][..]:")), std::string::npos);
    // Three events, three navigations, in the order the events came.
    EXPECT_EQ(navigator.addresses, (std::vector<std::string>{page("tp.html"), page("tm.html"), page("sm.html")}));
}

// A link of a generated page, as the browser hands it on: the value of the
// href attribute, references decoded, resolved against the page's address.
struct LinkCase {
    const char* what;
    // Writes the page holding the link and returns its path.
    std::function<std::string(ViewerCore& core)> page;
    const char* href;  // the link followed, as the page's attribute reads
    const char* lands; // the page written for it
    const char* shows; // and a piece of it that only that page shows
};

// Code-search pages link with "*" and "#", the general index and level pages with absolute paths,
// and the materials search with a bare "?" query.
const LinkCase kLinkCases[] = {
    {"price link of the code search",
     [](ViewerCore& core) {
         std::string code = "0101";
         std::string words;
         return core.SearchSM(code, words, "");
     },
     "*010101", "tp.html", "<b>010101</b>"},
    {"materials link of the code search",
     [](ViewerCore& core) {
         std::string code = "0101";
         std::string words;
         return core.SearchSM(code, words, "");
     },
     "#010100", "tm.html", "?M010000000?n=1'>M010000000</a>"},
    {"group link of the general index", [](ViewerCore& core) { return core.CreateQueryAndShowTM("M000000000", "0"); },
     "@tm.html?M010000000?n=1", "tm.html", "?M010100000?n=2'>M010100000</a>"},
    {"index link of a level-1 page, without quotes",
     [](ViewerCore& core) { return core.CreateQueryAndShowTM("M010000000", "1"); }, "@tm.html?M000000000?n=0",
     "tm.html", "<b>M000000000</b>\r\n    </td>"},
    {"group link of the materials search",
     [](ViewerCore& core) {
         std::string words = "cimentos";
         return core.SearchMT("", words, "grupo");
     },
     "?M010100000?n=2", "tm.html", "?M010101000?n=3'>"},
};

// The group and subgroup rows are what the code search "0101" needs to list a price link and a
// materials link.
TEST_F(ViewerNavigation, LinksOfTheGeneratedPagesLeadToThePagesTheyName) {
    group(1, "01", "Serviços Preliminares");
    subgroup(10, 1, "010100", "Canteiro de Obras", 1);
    price("010100", "Canteiro", "", com::Variant::null());
    price("010101", "Barracão", "m²", 10.0);
    material("M010000000", "Aglomerantes");
    material("M010100000", "Cimentos");
    material("M010101000", "Cimento Portland");
    for (const LinkCase& c : kLinkCases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.page(core());
        // "@" stands for the system folder the pages are written in.
        std::string href = c.href;
        // Every "@" href is absolute under the system folder.
        if (href[0] == '@')
            href = sysDir() + href.substr(1);
        // The link must appear exactly as a decoded `href` value of the written page, not merely
        // somewhere in its text.
        const std::vector<std::string> hrefs = attributeValues(readBytes(path), "href");
        ASSERT_NE(std::find(hrefs.begin(), hrefs.end(), href), hrefs.end()) << "the page links " << href;

        // "?..." and "#..." go with the page's own address, "*..." with its folder.
        const std::string url = href[0] == '/'                     ? "file://" + href
                                : href[0] == '?' || href[0] == '#' ? "file://" + path + href
                                                                   : "file://" + sysDir() + href;
        // A fresh navigator per link, so `addresses` holds only what this link caused.
        RecordingNavigator navigator;
        NavigationHandlers handlers(core(), navigator, support());
        // Both events fire, as a browser sends them; each address form is read in just one of
        // them.
        handlers.BeforeNavigate2(url);
        handlers.NavigateComplete2(url);
        // Exactly one page is written and shown for the link, and it is the page the case names.
        EXPECT_EQ(navigator.addresses, std::vector<std::string>{page(c.lands)}) << url;
        EXPECT_NE(readBytes(page(c.lands)).find(c.shows), std::string::npos) << url;
    }
}

} // namespace
} // namespace test
} // namespace qelm::viewer
