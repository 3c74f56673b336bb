// Request targets as clients send them: what is refused before anything reads
// them, how escapes decode, and which route each address takes.

#include <server/requesttarget.h>
#include <server/route.h>
#include <server/utf8address.h>

#include <gtest/gtest.h>

#include <string>

namespace qelm::server {
namespace {

struct TargetCase {
    std::string target;
    TargetProblem problem;
};

class TargetCheck : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TargetCheck, RefusesWhatNoPageCanBe) {
    EXPECT_EQ(checkTarget(GetParam().target), GetParam().problem) << GetParam().target;
}

INSTANTIATE_TEST_SUITE_P(Targets, TargetCheck,
                         ::testing::ValuesIn(std::vector<TargetCase>{
                             {"/", TargetProblem::None},
                             {"/tm.html?M010000000?n=1", TargetProblem::None},
                             {"/sm.html?desc_servico=tubo+de+a%E7o&botao_buscar2=buscar", TargetProblem::None},
                             {"/%2e%2e/%2E%2E/etc/passwd", TargetProblem::None}, // well formed; the folder refuses it
                             {"/" + std::string(kMaxTargetLength - 1, 'a'), TargetProblem::None},
                             // one byte over the limit
                             {"/" + std::string(kMaxTargetLength, 'a'), TargetProblem::TooLong},
                             // absolute URLs, the asterisk of OPTIONS, nothing at all
                             {"http://example.com/index.html", TargetProblem::NotAPath},
                             {"*", TargetProblem::NotAPath},
                             {"", TargetProblem::NotAPath},
                             // escapes cut short or not hexadecimal, in the path or the query
                             {"/a%", TargetProblem::BrokenEscape},
                             {"/a%4", TargetProblem::BrokenEscape},
                             {"/a%zz", TargetProblem::BrokenEscape},
                             {"/sm.html?codigo=%G1&b=1", TargetProblem::BrokenEscape},
                             // a NUL byte written as an escape, either case of digits
                             {"/index.html%00.pdf", TargetProblem::NulByte},
                             {"/tm.html?busca_codigo=%00&x=1", TargetProblem::NulByte},
                             {std::string("/a\0b", 4), TargetProblem::NulByte},
                         }));

TEST(PercentDecode, DecodesEveryEscapeAndRefusesBrokenOnes) {
    EXPECT_EQ(percentDecode("/arvore/01/a%20b%2Fc%e7"), std::string("/arvore/01/a b/c\xe7"));
    EXPECT_EQ(percentDecode("a+b"), std::string("a+b")) << "a plus sign is a blank only in form values";
    EXPECT_EQ(percentDecode("%2e%2E"), std::string(".."));
    EXPECT_FALSE(percentDecode("%"));
    EXPECT_FALSE(percentDecode("%4"));
    EXPECT_FALSE(percentDecode("%x1"));
    EXPECT_FALSE(percentDecode("a%00b"));
}

TEST(PercentEncodePath, WritesFileNamesAsAddressesThatDecodeBack) {
    const std::string path = "/arvore/01/010100/Especificação técnica (1) #2?.pdf";
    const std::string encoded = percentEncodePath(path);
    EXPECT_EQ(encoded.find_first_of(" ?#()"), std::string::npos) << encoded;
    EXPECT_EQ(percentDecode(encoded), path);
    EXPECT_EQ(percentEncodePath("/arvore/01/010100/et010101.pdf"), "/arvore/01/010100/et010101.pdf");
}

TEST(TargetParts, SplitAtTheFirstQuestionMark) {
    EXPECT_EQ(targetPath("/tm.html?M010000000?n=1"), "/tm.html");
    EXPECT_EQ(targetQuery("/tm.html?M010000000?n=1"), "M010000000?n=1");
    EXPECT_EQ(targetPath("/index.html"), "/index.html");
    EXPECT_EQ(targetQuery("/index.html"), "");
}

TEST(WithFormEscapes, ReadsUtf8QueriesAsThePagesFormsSendThem) {
    struct Case {
        std::string target, expected;
    } cases[] = {
        // UTF-8 escapes become the Windows-1252 byte of each letter; the rest of the query stays.
        {"/sm.html?desc_servico=Instala%C3%A7%C3%A3o&botao_buscar2=buscar",
         "/sm.html?desc_servico=Instala%E7%E3o&botao_buscar2=buscar"},
        {"/sm.html?desc_servico=funda%c3%a7%c3%b5es+de+concreto", "/sm.html?desc_servico=funda%E7%F5es+de+concreto"},
        {"/sm.html?desc_servico=%E2%82%AC%20%26%C3%89", "/sm.html?desc_servico=%80%20%26%C9"},
        // A character the code page lacks reads as "?", escaped so it stays a value.
        {"/sm.html?desc_servico=%E4%B8%AD", "/sm.html?desc_servico=%3F"},
        // The forms' own Latin-1 escapes, which are no UTF-8, and ASCII-only queries come back as they are.
        {"/sm.html?desc_servico=Instala%E7%E3o", "/sm.html?desc_servico=Instala%E7%E3o"},
        {"/sm.html?codigo=01&botao_buscar=buscar", "/sm.html?codigo=01&botao_buscar=buscar"},
        {"/tm.html?M010000000?n=1", "/tm.html?M010000000?n=1"},
        {"/sm.html?desc_servico=%C3%A7%zz", "/sm.html?desc_servico=%C3%A7%zz"},
        {"/arvore/a%C3%A7o.pdf", "/arvore/a%C3%A7o.pdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withFormEscapes(c.target), c.expected) << c.target;
}

struct RouteCase {
    std::string target;
    Route::Kind kind;
    std::string argument;
    Effort effort = Effort::Light;
};

class RouteOf : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteOf, SendsEachAddressWhereTheViewerWould) {
    const RouteCase& expected = GetParam();
    Route route = routeOf(expected.target);
    EXPECT_EQ(route.kind, expected.kind) << expected.target;
    EXPECT_EQ(route.argument, expected.argument) << expected.target;
    EXPECT_EQ(route.effort, expected.effort) << expected.target;
}

using K = Route::Kind;
INSTANTIATE_TEST_SUITE_P(
    Addresses, RouteOf,
    ::testing::ValuesIn(std::vector<RouteCase>{
        {"/", K::Shell, ""},
        {"/_qelm/qelmserve.css", K::OwnFile, "qelmserve.css"},
        {"/_qelm/ramo/vol3101", K::Branch, "vol3101"},
        {"/click/vol31tp1010100010101", K::Click, "vol31tp1010100010101"},
        {"/click/vol41%3A2", K::Click, "vol41:2"},
        // the materials links and the index links of the materials pages (read before navigation);
        // the general index reads the whole materials table
        {"/tm.html?M010000000?n=1", K::Address, "/tm.html?M010000000?n=1"},
        {"/tm.html?M010101000?n=3", K::Address, "/tm.html?M010101000?n=3"},
        {"/tm.html?M000000000?n=0", K::Address, "/tm.html?M000000000?n=0", Effort::Heavy},
        {"/sm.html#0101", K::Address, "/sm.html#0101", Effort::Heavy},
        // the two forms of the search page, and the materials form
        {"/sm.html?codigo=0101&botao_buscar=buscar", K::Address, "/sm.html?codigo=0101&botao_buscar=buscar",
         Effort::Search},
        {"/sm.html?desc_servico=tubo&botao_buscar2=buscar", K::Address,
         "/sm.html?desc_servico=tubo&botao_buscar2=buscar", Effort::Search},
        {"/tm.html?busca_codigo=&busca_desc=cimento&selecao=preco&Submit=buscar", K::Address,
         "/tm.html?busca_codigo=&busca_desc=cimento&selecao=preco&Submit=buscar", Effort::Search},
        // a price link of the search results, relative to "/sm.html"
        {"/*010101", K::Address, "/*010101"},
        // a materials form sent with both fields empty is not a search: the page it was sent from is
        // the viewer's last materials page, which the server (keeping nothing) answers with the index
        {"/tm.html?busca_codigo=&busca_desc=&selecao=preco&Submit=buscar", K::MaterialsIndex, ""},
        // the frame of the home page is never handled, whatever its address holds
        {"/*0101/UntitledFrame-3", K::CdFile, "/*0101/UntitledFrame-3"},
        {"/*0101/untitledframe-3", K::CdFile, "/*0101/untitledframe-3"},
        {"/sm.html", K::SearchPage, ""},
        {"/tm.html", K::MaterialsIndex, ""},
        {"/arvore/01/010100/et010101.pdf", K::CdFile, "/arvore/01/010100/et010101.pdf"},
        {"/arvore/01/a%20b.pdf", K::CdFile, "/arvore/01/a b.pdf"},
        {"/%2e%2e/etc/passwd", K::CdFile, "/../etc/passwd"},
    }));

} // namespace
} // namespace qelm::server
