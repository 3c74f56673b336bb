// The JSON interface over the sample catalogue: prices and materials by code,
// by prefix, by level and by words (accents, case and order ignored), pages of
// a list, the catalogue's edition when the file names one, and every hostile
// value of a parameter answered with a JSON error or an empty list.

#include <server/catalogapi.h>
#include <server/catalogworker.h>

#include <qelmcat/samplebuilder.h>
#include <viewer/catalog.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace qelm::server {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// One sample catalogue is built in a temporary folder for the whole suite, and each test gets its
// own CatalogWorker over that file.
class CatalogApiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "catalogapi-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the name of the folder it
        // created.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        s_base = pattern;
        qelmcat::buildSample(s_base, 1);
    }
    // Removes the folder together with the sample catalogue built in it.
    static void TearDownTestSuite() { fs::remove_all(s_base); }

    static fs::path catalogFile() { return s_base / viewer::kCatalogFile; }

    // The answer to a target, with its JSON read back.
    std::pair<int, Json> ask(const std::string& target) {
        // The target goes through parseApiRequest and the worker, the same way a request to the
        // server would.
        ApiAnswer answer = m_worker.api(parseApiRequest(target));
        // Parsing with exceptions off returns a discarded value for a body that is not JSON. The
        // expectation then reports the target and the start of the body instead of throwing.
        Json body = Json::parse(answer.json, nullptr, false);
        EXPECT_FALSE(body.is_discarded()) << target << ": " << answer.json.substr(0, 200);
        return {answer.status, body};
    }

    // Gathers the codigo of every entry under "itens". The set makes comparisons ignore order and
    // collapses repeats.
    static std::set<std::string> codes(const Json& list) {
        std::set<std::string> out;
        for (const Json& item : list["itens"])
            out.insert(item["codigo"].get<std::string>());
        return out;
    }

    static fs::path s_base;
    // The member is built for each test, after SetUpTestSuite has set s_base, so the catalogue
    // file already exists.
    CatalogWorker m_worker{catalogFile()};
};

fs::path CatalogApiTest::s_base;

TEST_F(CatalogApiTest, ServiceByCodeWithItsGroupAndSubgroup) {
    auto [status, service] = ask("/api/v1/servicos/010101");
    ASSERT_EQ(status, 200);
    EXPECT_EQ(service["codigo"], "010101");
    EXPECT_EQ(service["unidade"], "m²");
    EXPECT_DOUBLE_EQ(service["preco"].get<double>(), 173.40);
    EXPECT_EQ(service["grupo"], (Json{{"codigo", "01"}, {"nome", "Serviços Preliminares"}}));
    EXPECT_EQ(service["subgrupo"], (Json{{"codigo", "010100"}, {"nome", "Instalação do Canteiro de Obras"}}));

    // "%25" decodes to a percent sign, so 01010% must be looked up as a literal code and not as a
    // pattern over 010100 to 010109.
    for (const char* unknown :
         {"/api/v1/servicos/999999", "/api/v1/servicos/01010%25", "/api/v1/materiais/M999999999"}) {
        auto [missing, error] = ask(unknown);
        EXPECT_EQ(missing, 404) << unknown;
        EXPECT_TRUE(error["erro"].is_string()) << unknown;
    }
}

TEST_F(CatalogApiTest, SubgroupRowsInPagesWithoutTheHeading) {
    // A limit of 500 gets the whole subgroup on one page. Requiring more than two rows makes the
    // paging by two below span several pages.
    auto [status, all] = ask("/api/v1/servicos?subgrupo=010100&limite=500");
    ASSERT_EQ(status, 200);
    const auto total = all["total"].get<std::int64_t>();
    ASSERT_GT(total, 2);
    EXPECT_EQ(all["itens"].size(), static_cast<std::size_t>(total));
    // The subgroup's own row, 010100, is the heading, so listing the subgroup must leave it out.
    EXPECT_FALSE(codes(all).contains("010100")) << "the heading row is the page title, not a service";
    for (const std::string& code : codes(all))
        EXPECT_EQ(code.substr(0, 4), "0101");

    // Pages of two, in code order, together the whole list.
    std::set<std::string> paged;
    std::string last;
    // (total + 1) / 2 pages of two cover every row; for example, a total of 5 gives three pages
    // holding 2, 2 and 1.
    for (int page = 1; page <= (total + 1) / 2; ++page) {
        // The subgroup is given here as "0101" rather than "010100", and both forms must report
        // the same total.
        auto [pageStatus, part] = ask("/api/v1/servicos?subgrupo=0101&limite=2&pagina=" + std::to_string(page));
        ASSERT_EQ(pageStatus, 200);
        EXPECT_EQ(part["total"], total);
        EXPECT_EQ(part["pagina"], page);
        EXPECT_EQ(part["limite"], 2);
        for (const Json& item : part["itens"]) {
            // last starts empty, below any code. Codes that rise strictly across every page prove
            // code order and show that no row repeats between pages.
            EXPECT_LT(last, item["codigo"].get<std::string>());
            last = item["codigo"];
            paged.insert(last);
        }
    }
    EXPECT_EQ(paged, codes(all));
    // A page past the end is still a success: the total is kept and the list is empty.
    auto [pastStatus, past] = ask("/api/v1/servicos?subgrupo=0101&pagina=1000");
    EXPECT_EQ(pastStatus, 200);
    EXPECT_EQ(past["total"], total);
    EXPECT_TRUE(past["itens"].empty());

    auto [prefixStatus, prefix] = ask("/api/v1/servicos?codigo=0101&limite=500");
    EXPECT_EQ(prefixStatus, 200);
    // Filtering by code prefix also matches the heading row 010100, so its total is one higher
    // than the subgroup listing.
    EXPECT_EQ(prefix["total"], total + 1) << "a code prefix lists the heading row too";
}

TEST_F(CatalogApiTest, WordsIgnoreAccentsCaseAndOrder) {
    auto [status, typed] = ask("/api/v1/servicos?q=concreto+armado&limite=500");
    ASSERT_EQ(status, 200);
    ASSERT_GT(typed["total"].get<int>(), 0);
    for (const Json& item : typed["itens"]) {
        const std::string folded = foldForSearch(item["descricao"].get<std::string>());
        EXPECT_NE(folded.find("concreto"), std::string::npos);
        EXPECT_NE(folded.find("armado"), std::string::npos);
    }
    // Swapping the words and changing their case must give exactly the same JSON answer.
    EXPECT_EQ(ask("/api/v1/servicos?q=ARMADO+Concreto&limite=500").second, typed);
    EXPECT_EQ(foldForSearch("Instalação ÁGUA Pré"), "instalacao agua pre");
    // Unaccented capitals and the escaped, accented spelling must find the same services, in any
    // word order.
    EXPECT_EQ(ask("/api/v1/servicos?q=INSTALACAO+canteiro").second,
              ask("/api/v1/servicos?q=canteiro+instala%C3%A7%C3%A3o").second);
    EXPECT_GT(ask("/api/v1/servicos?q=instalacao").second["total"].get<int>(), 0);

    // Words are text: wildcards of LIKE or SQL in them match themselves only.
    for (const char* literal : {"/api/v1/servicos?q=_", "/api/v1/materiais?q=%27+OR+1%3D1--"}) {
        auto [literalStatus, none] = ask(literal);
        EXPECT_EQ(literalStatus, 200) << literal;
        EXPECT_EQ(none["total"], 0) << literal;
    }
    // A lone "%" matches only descriptions that contain a percent sign. The comparison uses an
    // empty code prefix as the count of every service, and the percent search must find fewer.
    auto [percentStatus, percent] = ask("/api/v1/servicos?q=%25&limite=500");
    EXPECT_EQ(percentStatus, 200);
    EXPECT_LT(percent["total"].get<int>(), ask("/api/v1/servicos?codigo=&limite=1").second["total"].get<int>());
    for (const Json& item : percent["itens"])
        EXPECT_NE(item["descricao"].get<std::string>().find('%'), std::string::npos) << item;
    auto [materialStatus, cement] = ask("/api/v1/materiais?q=cimento+portland");
    EXPECT_EQ(materialStatus, 200);
    EXPECT_TRUE(codes(cement).contains("M010101003"));
}

TEST_F(CatalogApiTest, MaterialsLevelByLevel) {
    auto [status, item] = ask("/api/v1/materiais/M010101003");
    ASSERT_EQ(status, 200);
    EXPECT_EQ(item["nivel"], 4);
    EXPECT_EQ(item["pai"], "M010101000");
    EXPECT_EQ(item["unidade"], "saco 50 kg");

    // Each case lists one parent, the level its children must have, and the prefix their codes
    // must share. An empty parent lists the top level.
    struct Case {
        std::string parent;
        int level; // of the children
        std::string childPrefix;
    } cases[] = {{"", 1, "M"}, {"M010000000", 2, "M01"}, {"M010100000", 3, "M0101"}, {"M010101000", 4, "M010101"}};
    for (const Case& c : cases) {
        auto [childStatus, children] = ask("/api/v1/materiais?limite=500&pai=" + c.parent);
        ASSERT_EQ(childStatus, 200) << c.parent;
        ASSERT_GT(children["total"].get<int>(), 0) << c.parent;
        for (const Json& child : children["itens"]) {
            EXPECT_EQ(child["nivel"], c.level) << child;
            EXPECT_EQ(child["codigo"].get<std::string>().substr(0, c.childPrefix.size()), c.childPrefix);
            // Top-level items are not checked for a parent.
            if (!c.parent.empty()) {
                EXPECT_EQ(child["pai"], c.parent);
            }
        }
    }
    // Asking for the children of a leaf is a success with no rows, not an error.
    auto [leafStatus, leaf] = ask("/api/v1/materiais?pai=M010101003");
    EXPECT_EQ(leafStatus, 200);
    EXPECT_EQ(leaf["total"], 0);
}

TEST_F(CatalogApiTest, HostileValuesGetAJsonErrorOrAnEmptyList) {
    const std::string huge(10000, 'x');
    // The values cover a NUL byte, broken or unfinished escapes, invalid UTF-8, SQL and full-text
    // query syntax, an oversized string, numbers out of range or in odd notation, path climbing
    // and an empty value.
    const std::string values[] = {"%00",
                                  "a%00b",
                                  "%FF%FE",
                                  "%C3",
                                  "%zz",
                                  "%",
                                  huge,
                                  "'%3B DROP TABLE tabela_precos%3B--",
                                  "%22a%22+OR+NEAR(b)",
                                  "*",
                                  "%5C",
                                  "-1",
                                  "0",
                                  "99999999999999999999",
                                  "1e3",
                                  "+",
                                  "%2F..%2F..",
                                  ""};
    const std::string names[] = {"q", "subgrupo", "codigo", "pai", "pagina", "limite"};
    // Every value is tried under every parameter name on each list route. The q=a comes first so
    // the search routes always have a word.
    for (const char* path : {"/api/v1/servicos", "/api/v1/materiais", "/api/v1/busca"})
        for (const std::string& name : names)
            for (const std::string& value : values) {
                const std::string target = std::string(path) + "?q=a&" + name + "=" + value;
                ApiAnswer answer;
                // Messages show only the first 80 characters of the target, since one value is
                // 10000 characters long.
                ASSERT_NO_THROW(answer = m_worker.api(parseApiRequest(target))) << target.substr(0, 80);
                EXPECT_TRUE(answer.status == 200 || answer.status == 400 || answer.status == 404)
                    << target.substr(0, 80) << " " << answer.status;
                const Json body = Json::parse(answer.json, nullptr, false);
                ASSERT_FALSE(body.is_discarded()) << target.substr(0, 80);
                // An answer other than a success must carry its reason as a string in erro.
                if (answer.status != 200) {
                    EXPECT_TRUE(body["erro"].is_string()) << target.substr(0, 80);
                }
            }
    // Used as an item code in the path, none of the values may succeed: each answer is 400 or 404.
    for (const std::string& value : values)
        for (const char* path : {"/api/v1/servicos/", "/api/v1/materiais/"}) {
            const std::string target = path + value;
            const ApiAnswer answer = m_worker.api(parseApiRequest(target));
            EXPECT_TRUE(answer.status == 400 || answer.status == 404) << target.substr(0, 80) << " " << answer.status;
        }
    // The catalogue is as it was.
    EXPECT_EQ(ask("/api/v1/servicos/010101").first, 200);
}

// The cases fix paging's rules: page 1 and limit 50 by default, and limits from 1 to 500. Pages
// run from 1 up to 1000000. Values with extra characters, an empty value or a leading '+' are
// refused. When pagina is repeated, the first value counts.
TEST(ApiPaging, ReadsPageAndLimitInRange) {
    struct Case {
        std::string query;
        bool valid;
        std::int64_t page, limit;
    } cases[] = {
        {"", true, 1, 50},          {"pagina=3&limite=500", true, 3, 500},
        {"limite=1", true, 1, 1},   {"limite=501", false, 0, 0},
        {"limite=0", false, 0, 0},  {"pagina=0", false, 0, 0},
        {"pagina=-1", false, 0, 0}, {"pagina=1000001", false, 0, 0},
        {"pagina=2x", false, 0, 0}, {"pagina=", false, 0, 0},
        {"pagina=+1", false, 0, 0}, {"pagina=2&pagina=9", true, 2, 50},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto paging = apiPaging(parseApiRequest("/api/v1/servicos?" + c.query), error);
        EXPECT_EQ(paging.has_value(), c.valid) << c.query;
        // When paging is refused, error must say why.
        if (paging && c.valid) {
            EXPECT_EQ(paging->page, c.page) << c.query;
            EXPECT_EQ(paging->limit, c.limit) << c.query;
        } else {
            EXPECT_FALSE(error.empty()) << c.query;
        }
    }
}

TEST_F(CatalogApiTest, EditionWhenTheCatalogueNamesOne) {
    // The sample names its edition: one copy without it, one with another.
    const auto copyWith = [&](const char* name, const char* statements) {
        const fs::path copy = s_base / name;
        fs::copy_file(catalogFile(), copy, fs::copy_options::overwrite_existing);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        return copy;
    };
    const fs::path without = copyWith("sem-edicao.swd", "DROP TABLE IF EXISTS edicao;");
    // Without an edicao table, the title falls back to the one passed in, the edition is null, and
    // a fixed description says it is not given.
    const Json unknown = Json::parse(CatalogApi(without).identity("Catálogo de Teste"));
    EXPECT_EQ(unknown["titulo"], "Catálogo de Teste");
    EXPECT_TRUE(unknown["edicao"].is_null());
    EXPECT_EQ(unknown["edicao_descricao"], "edição não informada");
    EXPECT_GT(unknown["contagens"]["servicos"].get<int>(), 100);
    EXPECT_GT(unknown["contagens"]["materiais"].get<int>(), 100);

    const fs::path with = copyWith(
        "com-edicao.swd", "DROP TABLE IF EXISTS edicao;"
                          "CREATE TABLE edicao (titulo TEXT, numero INTEGER, referencia TEXT, publicacao TEXT);"
                          "INSERT INTO edicao VALUES ('Catálogo 2026', 12, '2026-01', '2026-02-10');");
    // With a row in edicao, the title comes from the table and the description joins its numero
    // and referencia.
    const Json known = Json::parse(CatalogApi(with).identity("Catálogo de Teste"));
    EXPECT_EQ(known["titulo"], "Catálogo 2026");
    EXPECT_EQ(known["edicao"], (Json{{"numero", 12}, {"referencia", "2026-01"}, {"publicacao", "2026-02-10"}}));
    EXPECT_EQ(known["edicao_descricao"], "edição 12 de 2026-01");
}

} // namespace
} // namespace qelm::server
