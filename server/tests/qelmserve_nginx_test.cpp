// Two qelmserve over the same CD folder behind nginx as load balancer, all on
// loopback: pages, documents in ranges and the JSON interface give the same
// answers through nginx, whichever server takes the request, as from each
// server directly; no session ties a reader to one of them.

#include "httpclient.h"
#include "serverprocess.h"

#include <testsupport/backgroundprogram.h>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qelm::server::test {
namespace {

namespace fs = std::filesystem;

// A port free on loopback now (taken by nginx a moment later).
std::uint16_t freePort() {
    // Binding to port 0 makes the kernel choose a free port, getsockname reads it back, and
    // closing the socket releases it for nginx.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Reads the count line of the duration metric from /metricas and returns the number on it, or an
// empty string if the line is absent. Each server gets one direct request per case, so a count
// above the case count plus ten means it also answered more than ten requests through nginx,
// counting health checks.
std::string metricCount(std::uint16_t port) {
    const std::string body = get(port, "/metricas").body;
    const std::size_t at = body.find("\nqelmserve_duracao_segundos_count ");
    // 34 is the length of the searched text, newline and trailing space included, so the substring
    // runs from the first digit to the end of that line.
    return at == std::string::npos ? std::string() : body.substr(at + 34, body.find('\n', at + 1) - at - 34);
}

TEST(BehindNginx, EitherServerGivesTheSameAnswers) {
    ASSERT_TRUE(fs::exists(NGINX_PATH)) << "nginx is needed: install the Debian package nginx";
    ASSERT_TRUE(fs::exists(fs::path(QELM_CD_DIR) / "dbqelmcd.swd")) << "build the cd target first";
    // mkdtemp replaces the trailing XXXXXX in place, so the string must be writable; it returns
    // null on failure, and the assertion stops the test there.
    std::string pattern = (fs::temp_directory_path() / "qelmserve-nginx-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path base = pattern;
    // Every nginx temp path set in the config points into this directory, so nginx writes nothing
    // outside base.
    fs::create_directories(base / "tmp");

    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int i = 0; i < 2; ++i) {
        servers.push_back(std::make_unique<ServerProcess>(
            QELMSERVE_PATH, std::vector<std::string>{"--listen", "127.0.0.1:0", "--per-ip", "64", QELM_CD_DIR},
            (base / ("server" + std::to_string(i) + ".err")).string()));
        ASSERT_NE(servers.back()->port(), 0) << servers.back()->errors();
    }
    const std::uint16_t port = freePort();
    const std::string tmp = (base / "tmp").string();
    // daemon off and master_process off keep nginx as one foreground process that
    // BackgroundProgram can kill. The upstream lists both servers, and keepalive with HTTP/1.1 and
    // an empty Connection header lets nginx reuse its connections to them.
    std::ofstream(base / "nginx.conf")
        << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << (base / "nginx.pid").string()
        << ";\nerror_log " << (base / "error.log").string() << ";\nevents { worker_connections 256; }\n"
        << "http {\n  access_log off;\n  client_body_temp_path " << tmp << ";\n  proxy_temp_path " << tmp
        << ";\n  fastcgi_temp_path " << tmp << ";\n  uwsgi_temp_path " << tmp << ";\n  scgi_temp_path " << tmp
        << ";\n  upstream catalogo {\n    server 127.0.0.1:" << servers[0]->port()
        << ";\n    server 127.0.0.1:" << servers[1]->port()
        << ";\n    keepalive 8;\n  }\n  server {\n    listen 127.0.0.1:" << port
        << ";\n    location / {\n      proxy_pass http://catalogo;\n      proxy_http_version 1.1;\n"
        << "      proxy_set_header Connection \"\";\n    }\n  }\n}\n";
    qelm::testing::BackgroundProgram nginx(NGINX_PATH, {"-p", base.string(), "-c", (base / "nginx.conf").string()},
                                           base / "nginx");
    ASSERT_TRUE(nginx.started());
    // Polls /saude every 50 ms, up to 100 times (about five seconds), until nginx answers 200
    // through to a server.
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        up = get(port, "/saude").status == 200;
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(up) << nginx.err();

    // The cases cover pages, searches, a byte range of a PDF, a gzip request, and API lists, an
    // item and an unknown item.
    struct Case {
        std::string target, headers;
    } cases[] = {
        {"/", ""},
        {"/*010100", ""},
        {"/tm.html?M010000000?n=1", ""},
        {"/sm.html?desc_servico=Instala%C3%A7%C3%A3o&botao_buscar2=buscar", ""},
        {"/tm.html?busca_codigo=&busca_desc=a&selecao=preco&Submit=buscar&parte=2", ""},
        {"/busca?q=concreto", ""},
        {"/arvore/01/010100/et010101.pdf", "Range: bytes=100-1099\r\n"},
        {"/index.html", "Accept-Encoding: gzip\r\n"},
        {"/api/v1/servicos/010101", ""},
        {"/api/v1/servicos?subgrupo=0101&pagina=2&limite=3", ""},
        {"/api/v1/busca?q=concreto&limite=3", ""},
        {"/api/v1/servicos/999999", ""},
    };
    for (const Case& c : cases) {
        // The two servers are first compared directly, so any difference through nginx cannot come
        // from the servers disagreeing.
        const Answer direct = get(servers[0]->port(), c.target, c.headers);
        const Answer other = get(servers[1]->port(), c.target, c.headers);
        EXPECT_EQ(other.status, direct.status) << c.target;
        EXPECT_EQ(other.body, direct.body) << c.target;
        // Through nginx, in turns: each server takes some of them.
        for (int i = 0; i < 4; ++i) {
            const Answer through = get(port, c.target, c.headers);
            EXPECT_EQ(through.status, direct.status) << c.target;
            EXPECT_EQ(through.body, direct.body) << c.target;
            // ETag and Content-Range must also match, so cache validation and range answers do not
            // depend on which server replied.
            EXPECT_EQ(through.header("etag"), direct.header("etag")) << c.target;
            EXPECT_EQ(through.header("content-range"), direct.header("content-range")) << c.target;
        }
    }
    // Both servers answered requests that came through nginx.
    for (const auto& server : servers)
        EXPECT_GT(std::stoi(metricCount(server->port())), static_cast<int>(std::size(cases)) + 10);
    // nginx is killed before the servers stop, so no proxied request reaches a server that is
    // shutting down; each stop must return 0.
    nginx.kill();
    for (const auto& server : servers)
        EXPECT_EQ(server->stop(), 0);
    fs::remove_all(base);
}

} // namespace
} // namespace qelm::server::test
