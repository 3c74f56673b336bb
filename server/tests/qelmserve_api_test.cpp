// qelmserve's JSON interface and health address over HTTP on loopback, against
// the assembled sample CD: the answers a budget tool reads, hits that lead to
// the documents, tree nodes that lead to their pages, cross-origin reading only
// for the origin named, and every parameter fuzzed with hostile values:
// a JSON error or a list, never a 5xx, and the server still answering.

#include "httpclient.h"
#include "serverprocess.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qelm::server::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Tests qelmserve's HTTP answers from outside: its JSON API, health and metrics addresses, static
// CD files with caching and gzip, cross-origin headers, and fuzzed parameters. One server process
// per suite is started on a loopback port the system picks. It serves the built CD, and the port
// sits in static members that every test reads. Requests go through get and request from the HTTP
// helper. The json helper checks the content type and parses without throwing. Tests that need
// other options (cors, a per-address limit of 2) start their own ServerProcess and stop it before
// they return.
class QelmserveApiTest : public ::testing::Test {
protected:
    // Runs once before the first test. An ASSERT failing here aborts the setup, and the tests then
    // run against port 0.
    static void SetUpTestSuite() {
        ASSERT_TRUE(fs::exists(fs::path(QELM_CD_DIR) / "dbqelmcd.swd")) << "build the cd target first";
        std::string pattern = (fs::temp_directory_path() / "qelmserve-api-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        s_base = pattern;
        // Listening on port 0 lets the system choose a free port, and port() reports it. Standard
        // error goes to server.err in the temporary folder so it can be shown on failure.
        s_server = std::make_unique<ServerProcess>(
            QELMSERVE_PATH,
            std::vector<std::string>{"--listen", "127.0.0.1:0", "--threads", "4", "--per-ip", "64", QELM_CD_DIR},
            (s_base / "server.err").string());
        // A port of 0 means the server never came up, so its captured errors are printed.
        ASSERT_NE(s_server->port(), 0) << s_server->errors();
        s_port = s_server->port();
    }
    static void TearDownTestSuite() {
        if (s_server) {
            // A clean shutdown must end with exit status 0.
            EXPECT_EQ(s_server->stop(), 0);
        }
        s_server.reset();
        fs::remove_all(s_base);
    }

    // Parses with exceptions off, so malformed text yields a discarded value instead of throwing.
    // The first 200 characters of the body are printed to show why. The value is returned either
    // way.
    static Json json(const Answer& answer) {
        EXPECT_EQ(answer.header("content-type"), "application/json; charset=utf-8");
        Json body = Json::parse(answer.body, nullptr, false);
        EXPECT_FALSE(body.is_discarded()) << answer.body.substr(0, 200);
        return body;
    }

    static fs::path s_base;
    static std::unique_ptr<ServerProcess> s_server;
    static std::uint16_t s_port;
};

// The static members need definitions outside the class, and each test reads them.
fs::path QelmserveApiTest::s_base;
std::unique_ptr<ServerProcess> QelmserveApiTest::s_server;
std::uint16_t QelmserveApiTest::s_port = 0;

TEST_F(QelmserveApiTest, CatalogueHealthAndPrices) {
    // The catalogue counts and edition text are the values the sample CD is built with.
    const Answer catalogue = get(s_port, "/api/v1/catalogo");
    ASSERT_EQ(catalogue.status, 200);
    const Json identity = json(catalogue);
    EXPECT_EQ(identity["contagens"]["servicos"], 1104);
    EXPECT_EQ(identity["contagens"]["materiais"], 1265);
    EXPECT_EQ(identity["edicao_descricao"], "edição 1 de 2026-04");
    const Answer health = get(s_port, "/saude");
    EXPECT_EQ(health.status, 200);
    // The health address answers with the same JSON as the catalogue identity.
    EXPECT_EQ(json(health), identity);

    const Json service = json(get(s_port, "/api/v1/servicos/010101"));
    EXPECT_DOUBLE_EQ(service["preco"].get<double>(), 173.40);
    EXPECT_EQ(service["subgrupo"]["codigo"], "010100");
    // A list past the small size is compressed for a client that takes gzip.
    const Answer list = get(s_port, "/api/v1/servicos?codigo=01&limite=500", "Accept-Encoding: gzip\r\n");
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.header("content-encoding"), "gzip");
    const Answer unknown = get(s_port, "/api/v1/servicos/999999");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_TRUE(json(unknown)["erro"].is_string());
    // Even an address the API does not know answers in JSON with an "erro" member.
    EXPECT_EQ(json(get(s_port, "/api/v1/nada")).count("erro"), 1u);
    // The catalogue is read-only, so POST is refused with 405 rather than 404.
    EXPECT_EQ(request(s_port, "POST", "/api/v1/catalogo").status, 405);
}

TEST_F(QelmserveApiTest, HitsAndTreeNodesLeadToTheirPages) {
    const Json hits = json(get(s_port, "/api/v1/busca?q=concreto&limite=5"));
    ASSERT_GT(hits["total"].get<int>(), 5);
    ASSERT_EQ(hits["itens"].size(), 5u);
    for (const Json& hit : hits["itens"]) {
        const std::string address = hit["endereco"];
        // The "#" fragment is cut off before the request, since it only names a place in the
        // returned page.
        EXPECT_EQ(get(s_port, address.substr(0, address.find('#'))).status, 200) << address;
        // Builds one character per UTF-8 code point by skipping continuation bytes (10xxxxxx). Its
        // size is therefore the snippet's length in code points. For example, "ção" is 5 bytes but
        // 3 code points.
        const std::u32string snippet = [&] {
            std::u32string out;
            const std::string text = hit["trecho"];
            for (std::size_t i = 0; i < text.size(); ++i)
                if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
                    out += static_cast<char32_t>(i);
            return out;
        }();
        ASSERT_FALSE(hit["marcas"].empty()) << hit;
        for (const Json& mark : hit["marcas"]) {
            // Each mark must be a non-empty range, with its end no further than the snippet's code
            // point count.
            EXPECT_LT(mark["inicio"].get<std::size_t>(), mark["fim"].get<std::size_t>());
            EXPECT_LE(mark["fim"].get<std::size_t>(), snippet.size());
        }
    }

    const Json roots = json(get(s_port, "/api/v1/arvore"));
    ASSERT_GT(roots["total"].get<int>(), 0);
    const std::string firstKey = roots["itens"][0]["chave"];
    // A limit of 500 asks for all of the first root's children in one list, so the total can be
    // matched against the root's "filhos".
    const Json children = json(get(s_port, "/api/v1/arvore/" + firstKey + "?limite=500"));
    EXPECT_EQ(children["total"], roots["itens"][0]["filhos"]);
    for (const Json& child : children["itens"]) {
        const int status = get(s_port, child["endereco"].get<std::string>()).status;
        // A child's address may answer directly or redirect to its page.
        EXPECT_TRUE(status == 200 || status == 302) << child;
    }
    EXPECT_EQ(get(s_port, "/api/v1/arvore/nao-existe").status, 404);
}

TEST_F(QelmserveApiTest, CrossOriginOnlyForTheOriginNamed) {
    // The suite's server was started without --cors, so a foreign Origin gets no allow-origin
    // header.
    EXPECT_EQ(
        get(s_port, "/api/v1/catalogo", "Origin: https://outro.example\r\n").header("access-control-allow-origin"), "");
    // A second server on its own port, with one allowed origin and its errors in cors.err.
    ServerProcess withCors(QELMSERVE_PATH,
                           {"--listen", "127.0.0.1:0", "--cors", "https://intranet.example", QELM_CD_DIR},
                           (s_base / "cors.err").string());
    ASSERT_NE(withCors.port(), 0) << withCors.errors();
    EXPECT_EQ(get(withCors.port(), "/api/v1/servicos/010101").header("access-control-allow-origin"),
              "https://intranet.example");
    // The header is given only on API answers, not on the CD's files.
    EXPECT_EQ(get(withCors.port(), "/index.html").header("access-control-allow-origin"), "");
    EXPECT_EQ(withCors.stop(), 0);
}

// The CD's programs, libraries, catalogue and installer are not handed out; its pages, pictures,
// movies, documents and style sheet are, and the server answers for the icon and the crawlers.
TEST_F(QelmserveApiTest, OnlyReaderContentIsServed) {
    // Both spellings of the utils path are tried, so a change in letter case does not bypass the
    // refusal.
    for (const char* withheld :
         {"/dbqelmcd.swd", "/setup", "/qelmview", "/halvik.so", "/rgsvr.swd", "/utils/ar500ptb", "/Utils/ar500ptb"})
        EXPECT_EQ(get(s_port, withheld).status, 404) << withheld;
    const std::pair<const char*, const char*> served[] = {
        {"/index.html", "text/html; charset=iso-8859-1"},
        {"/includes/estilos.css", "text/css"},
        {"/imagens/lupa.gif", "image/gif"},
        {"/orvetvb.swf", "text/html; charset=utf-8"},
        {"/arvore/01/010100/et010101.pdf", "application/pdf"},
        {"/favicon.ico", "image/x-icon"},
        {"/robots.txt", "text/plain; charset=iso-8859-1"},
    };
    for (const auto& [path, type] : served) {
        const Answer answer = get(s_port, path);
        EXPECT_EQ(answer.status, 200) << path;
        EXPECT_EQ(answer.header("content-type"), type) << path;
    }
    // The body begins with the four header bytes of an icon file.
    EXPECT_EQ(get(s_port, "/favicon.ico").body.substr(0, 4), std::string("\0\0\1\0", 4));
    // robots.txt keeps crawlers off the API.
    EXPECT_NE(get(s_port, "/robots.txt").body.find("Disallow: /api/"), std::string::npos);
}

// The CD's files are kept by browsers for a while, known by their tags; their text goes compressed,
// with a tag of its own, and a part of a file is always the file's own bytes.
TEST_F(QelmserveApiTest, CdFilesCachedAndTheirTextCompressed) {
    // The uncompressed page is the baseline for size and for the byte range below.
    const std::string home = get(s_port, "/index.html").body;
    const Answer packed = get(s_port, "/index.html", "Accept-Encoding: gzip\r\n");
    ASSERT_EQ(packed.status, 200);
    EXPECT_EQ(packed.header("content-encoding"), "gzip");
    EXPECT_EQ(packed.header("cache-control"), "public, max-age=3600");
    EXPECT_EQ(packed.header("vary"), "Accept-Encoding");
    // Compression must at least halve the home page.
    EXPECT_LT(packed.body.size(), home.size() / 2);
    const std::string tag = packed.header("etag");
    // The compressed form has its own tag ending in -gz, so a cached plain copy and a cached
    // compressed copy are never confused.
    ASSERT_NE(tag.find("-gz\""), std::string::npos) << tag;
    // Each tag is honoured for the encoding it belongs to: the compressed tag with gzip accepted,
    // the plain tag without it.
    EXPECT_EQ(get(s_port, "/index.html", "Accept-Encoding: gzip\r\nIf-None-Match: " + tag + "\r\n").status, 304);
    EXPECT_EQ(get(s_port, "/index.html", "If-None-Match: " + get(s_port, "/index.html").header("etag") + "\r\n").status,
              304);
    EXPECT_EQ(get(s_port, "/includes/estilos.css", "Accept-Encoding: gzip\r\n").header("content-encoding"), "gzip");

    // "bytes=0-99" is inclusive, so 100 bytes come back, taken from the file itself even though
    // gzip was offered.
    const Answer part = get(s_port, "/index.html", "Accept-Encoding: gzip\r\nRange: bytes=0-99\r\n");
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.header("content-encoding"), "");
    EXPECT_EQ(part.body, home.substr(0, 100));
    // The GIF is cached like the text files but sent uncompressed.
    const Answer picture = get(s_port, "/imagens/lupa.gif", "Accept-Encoding: gzip\r\n");
    EXPECT_EQ(picture.header("content-encoding"), "");
    EXPECT_EQ(picture.header("cache-control"), "public, max-age=3600");
}

// The metrics count requests by kind and status and the connections the per-address limit
// refused, which no longer fill the server's standard error with a line each.
TEST_F(QelmserveApiTest, MetricsCountRequestsAndRefusedConnections) {
    // Its own server allows only 2 connections per address, so the 40 held below are mostly
    // refused.
    ServerProcess server(QELMSERVE_PATH, {"--listen", "127.0.0.1:0", "--per-ip", "2", QELM_CD_DIR},
                         (s_base / "metrics.err").string());
    ASSERT_NE(server.port(), 0) << server.errors();
    // Exactly three requests of known kind and status, which the metrics lines below count one by
    // one.
    EXPECT_EQ(get(server.port(), "/api/v1/servicos/010101").status, 200);
    EXPECT_EQ(get(server.port(), "/api/v1/servicos/999999").status, 404);
    EXPECT_EQ(get(server.port(), "/index.html").status, 200);
    {
        std::vector<std::unique_ptr<Connection>> held;
        for (int i = 0; i < 40; ++i)
            held.push_back(std::make_unique<Connection>(server.port()));
        // The connections stay open for 300 ms so the server has accepted or refused each. Leaving
        // the block closes them, and the next pause lets the server see them go before the metrics
        // are read.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Answer metrics = get(server.port(), "/metricas");
    ASSERT_EQ(metrics.status, 200);
    EXPECT_EQ(metrics.header("content-type"), "text/plain; version=0.0.4; charset=utf-8");
    // The duration count of 3 matches the three requests above, so the /metricas request being
    // answered is not yet in it.
    for (const char* line :
         {"qelmserve_pedidos_total{tipo=\"api\",status=\"200\"} 1\n",
          "qelmserve_pedidos_total{tipo=\"api\",status=\"404\"} 1\n",
          "qelmserve_pedidos_total{tipo=\"arquivo\",status=\"200\"} 1\n", "qelmserve_duracao_segundos_count 3\n",
          "qelmserve_buscas_em_espera 0\n", "qelmserve_falhas_abertura_catalogo_total 0\n"})
        EXPECT_NE(metrics.body.find(line), std::string::npos) << line << metrics.body;
    const std::size_t refused = metrics.body.find("\nqelmserve_conexoes_recusadas_total ");
    ASSERT_NE(refused, std::string::npos);
    // 36 is the length of the searched text: 1 newline, 34 for the name and 1 space. The number
    // after it must show at least 30 of the 40 connections refused.
    EXPECT_GE(std::stoi(metrics.body.substr(refused + 36)), 30) << metrics.body;
    EXPECT_EQ(server.stop(), 0);
    // Refusals are only counted, with no line written to standard error for each.
    EXPECT_EQ(server.errors().find("connection limit"), std::string::npos) << server.errors();
}

// A search address typed or pasted in UTF-8 finds what the page's form, which sends Latin-1, finds.
TEST_F(QelmserveApiTest, Utf8SearchAddressesReadAsTheFormsOnes) {
    // Each pair spells the same word once in UTF-8 percent-encoding (%C3%A7 for ç) and once in
    // Latin-1 (%E7), as the page's form sends it.
    const std::pair<std::string, std::string> pairs[] = {
        {"/sm.html?desc_servico=Instala%C3%A7%C3%A3o&botao_buscar2=buscar",
         "/sm.html?desc_servico=Instala%E7%E3o&botao_buscar2=buscar"},
        {"/tm.html?busca_codigo=&busca_desc=cer%C3%A2mico&selecao=grupo&Submit=buscar",
         "/tm.html?busca_codigo=&busca_desc=cer%E2mico&selecao=grupo&Submit=buscar"},
    };
    for (const auto& [utf8, latin1] : pairs) {
        const Answer typed = get(s_port, utf8);
        const Answer form = get(s_port, latin1);
        ASSERT_EQ(typed.status, 200) << utf8;
        EXPECT_EQ(typed.body, form.body) << utf8;
    }
    // The answer itself is written in Latin-1, whichever encoding the address used.
    EXPECT_NE(get(s_port, pairs[0].first).body.find("Instala\xE7\xE3o do Canteiro"), std::string::npos);
}

TEST_F(QelmserveApiTest, EveryParameterFuzzedNeverFails) {
    // Nineteen values: broken or truncated escapes, NUL bytes, a 10000-character value, SQL and
    // full-text query syntax, numbers out of range, an empty value and an escaped path climb.
    const std::string values[] = {"%00",
                                  "a%00b",
                                  "%FF%FE",
                                  "%C3%28",
                                  "%zz%4",
                                  "100%",
                                  std::string(10000, 'x'),
                                  "%27%3B+DROP+TABLE+tabela_precos%3B--",
                                  "a+OR+(b",
                                  "NEAR(a+b)+%5Ec%3Ad",
                                  "*",
                                  "%22",
                                  "-1",
                                  "0",
                                  "99999999999999999999",
                                  "2147483648",
                                  "1e9",
                                  "",
                                  "%2F..%2F..%2Fdbqelmcd.swd"};
    std::vector<std::string> targets;
    // 4 paths, 6 names and 19 values make 456 targets. Each starts with q=concreto, so the "q"
    // cases send the parameter twice.
    for (const char* path : {"/api/v1/servicos", "/api/v1/materiais", "/api/v1/busca", "/api/v1/arvore"})
        for (const char* name : {"q", "subgrupo", "codigo", "pai", "pagina", "limite"})
            for (const std::string& value : values)
                targets.push_back(std::string(path) + "?q=concreto&" + name + "=" + value);
    // The same values as the last path segment, adding 57 targets.
    for (const char* path : {"/api/v1/servicos/", "/api/v1/materiais/", "/api/v1/arvore/"})
        for (const std::string& value : values)
            targets.push_back(path + value);
    // The length of 19 keeps the embedded NUL between "a" and "b", which a plain C string would
    // end at.
    targets.push_back(std::string("/api/v1/busca?q=a\0b", 19));
    for (const std::string& target : targets) {
        const Answer answer = get(s_port, target);
        // A dropped connection stops the run at once, since every later request would fail the
        // same way.
        ASSERT_FALSE(answer.closed) << target.substr(0, 80);
        EXPECT_LT(answer.status, 500) << target.substr(0, 80);
        EXPECT_GE(answer.status, 200) << target.substr(0, 80);
        // Every answer, error or list, has a body that parses as JSON.
        EXPECT_FALSE(Json::parse(answer.body, nullptr, false).is_discarded()) << target.substr(0, 80);
    }
    // After all the fuzzing the server still answers both an ordinary lookup and the health
    // address.
    EXPECT_EQ(get(s_port, "/api/v1/servicos/010101").status, 200);
    EXPECT_EQ(get(s_port, "/saude").status, 200);
}

} // namespace
} // namespace qelm::server::test
