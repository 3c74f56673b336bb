// qelmserve on loopback against a copy of the assembled sample CD: every page
// kind with the viewer's bytes, links and forms that lead somewhere, tree
// clicks, documents with validators and ranges, bad requests, HEAD, gzip, the
// access log, limits and timeouts, sixteen readers at once, a clean stop.

#include "desktoppages.h"
#include "httpclient.h"
#include "serverprocess.h"

#include <testsupport/files.h>
#include <testsupport/programrun.h>

#include <sqlite3.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qelm::server::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A form value as a browser sends it from a page in ISO-8859-1: the letters as
// their Latin-1 byte, blanks as "+", everything but letters, digits and "*-._" escaped.
std::string formValue(const std::string& utf8) {
    // kDigits maps a nibble to its uppercase hex digit, so escapes come out as "%E7" and not
    // "%e7"; the pages are compared byte for byte with the viewer's, so the exact spelling
    // matters.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Example: formValue("canteiro de obras") gives "canteiro+de+obras", and formValue("aço")
    // gives "a%E7o".
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Only two-byte UTF-8 sequences led by 0xC3 are folded into one Latin-1 byte. For "ç", the
        // bytes C3 A7 give 0xC0 | (0xA7 & 0x3F) = 0xE7. Any other byte above 0x7F is escaped as it
        // stands.
        if (c == 0xC3 && i + 1 < utf8.size())
            c = static_cast<unsigned char>(0xC0 | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        // isalnum gets an unsigned char value, as it requires. The c < 0x80 test keeps folded
        // letters such as 0xE7 escaped whatever the locale counts as a letter.
        if (std::isalnum(c) && c < 0x80)
            out += static_cast<char>(c);
        else if (c == ' ')
            out += '+';
        else if (c == '*' || c == '-' || c == '.' || c == '_')
            out += static_cast<char>(c);
        else
            (out += '%', out += kDigits[c >> 4], out += kDigits[c & 0xF]);
    }
    return out;
}

// Decompresses a whole gzip body. It returns an empty string unless the data is one complete gzip
// stream, so a bad body shows up as a mismatch against the plain page.
std::string gunzip(const std::string& packed) {
    z_stream stream{};
    // 15 + 16 asks zlib for the largest window and tells it to expect a gzip header and trailer,
    // not a bare zlib stream.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return {};
    std::string out;
    char buffer[65536];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    int result = Z_OK;
    // Each round lets inflate fill the 64 KiB buffer once. The loop ends on Z_STREAM_END, or on
    // any other result such as Z_BUF_ERROR when the input runs out before the trailer.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        // sizeof buffer - avail_out is what this round produced: 65536 - 1000 = 64536 bytes if
        // 1000 were left unused.
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

// Runs statements on a catalogue, as another program would; the error text when one fails.
std::string executeSql(const fs::path& catalogue, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string error;
    // On a failed open, the message is read from the handle sqlite3_open hands back. When both
    // steps succeed, error stays empty, which is what the callers assert.
    if (sqlite3_open(catalogue.c_str(), &db) != SQLITE_OK)
        error = sqlite3_errmsg(db);
    else if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        error = sqlite3_errmsg(db);
    // The handle is closed on every path; sqlite3_close on a null handle does nothing.
    sqlite3_close(db);
    return error;
}

// A connection from a loopback address of its own (127.x.y.z), as from another client.
int connectFrom(const std::string& source, std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    // The local port stays 0, so the kernel picks one.
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd);
        // Callers check for -1 with ASSERT_GE.
        return -1;
    }
    return fd;
}

// Whether the server has closed the connection (without waiting).
bool closedByServer(int fd) {
    char byte = 0;
    // MSG_PEEK leaves any byte the server sent in the socket, and MSG_DONTWAIT makes recv return
    // at once.
    ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // A return of 0 is the orderly end of the stream, and EAGAIN or EWOULDBLOCK means open with
    // nothing to read. Any other error, such as a reset, counts as closed; a waiting byte counts
    // as open.
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// A small CD folder: the sample's catalogue and home page, for a server to be changed under.
fs::path smallCd(const fs::path& sampleCd, const fs::path& folder) {
    // Only the catalogue and the home page are copied. A test can then rename, rewrite or add
    // files in its own folder without touching the shared CD copy, whose snapshot is checked at
    // teardown.
    fs::create_directories(folder);
    for (const char* entry : {"dbqelmcd.swd", "index.html"})
        fs::copy(sampleCd / entry, folder / entry, fs::copy_options::overwrite_existing);
    return folder;
}

// The addresses of a page's links, pictures and forms: href, src and action, quoted or not.
std::vector<std::string> references(const std::string& html) {
    // The three alternatives are single-quoted, double-quoted and bare values, captured in groups
    // 1, 2 and 3. icase also matches HREF= or Src=. Example: <a href='*010100'> yields *010100,
    // and <img src=x.gif> yields x.gif.
    static const std::regex attribute(R"re((?:href|src|action)\s*=\s*(?:'([^']*)'|"([^"]*)"|([^\s>]+)))re",
                                      std::regex::icase);
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), attribute); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].matched ? (*it)[2].str() : (*it)[3].str());
    return found;
}

// A reference resolved against the page's address as a browser does (for the forms these pages use).
std::string resolve(const std::string& page, const std::string& reference) {
    // The query is cut off first, so a slash inside it, or a second '?' as in
    // "/tm.html?M010000000?n=1", does not affect the folder part.
    std::string path = page.substr(0, page.find('?'));
    if (reference.empty())
        return page;
    if (reference[0] == '/')
        return reference;
    if (reference[0] == '?')
        return path + reference;
    return path.substr(0, path.rfind('/') + 1) + reference;
}

// A Node is one row of the viewer's tree listing. parent is empty for a top-level node, and key is
// what /click/ takes. The tests tell kinds apart by tag: empty for folders, a leading "*" or "#",
// or a ".pdf" ending.
struct Node {
    std::string parent, key, text, image, tag;
};

// One server, started once for the suite over a temporary copy of the CD, is shared through the
// static members. No test may change that copy, since teardown compares it with the snapshot taken
// before the server started.
class QelmserveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QELM_CD_DIR is the built sample CD; without its catalogue nothing below can run.
        ASSERT_TRUE(fs::exists(fs::path(QELM_CD_DIR) / "dbqelmcd.swd")) << "build the cd target first";
        std::string pattern = (fs::temp_directory_path() / "qelmserve-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in pattern in place, so afterwards pattern holds the created
        // folder's name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        s_base = pattern;
        s_cd = s_base / "cd";
        fs::create_directories(s_cd);
        // The viewer, its companion files, the catalogue, the home page and the three folders are
        // copied, so the suite's CD is separate from the build tree. The recursive option copies
        // folders with their contents.
        for (const char* entry : {"qelmview", "halvik.so", "rgsvr.swd", "dbqelmcd.swd", "index.html", "orvetvb.swf",
                                  "arvore", "imagens", "flash"})
            fs::copy(fs::path(QELM_CD_DIR) / entry, s_cd / entry, fs::copy_options::recursive);
        // Something the server must never hand out: a file beside the CD, reachable only by a link.
        std::ofstream(s_base / "segredo.txt") << "not part of the CD";
        // Two links lead from inside the CD to outside it, one to a file and one to a folder; the
        // bad-request test expects 404 through both.
        fs::create_symlink(s_base / "segredo.txt", s_cd / "imagens" / "segredo.txt");
        fs::create_symlink(s_base, s_cd / "fora");

        // The desktop viewer beside it, for the page bytes to compare with.
        s_root = s_base / "root";
        fs::create_directories(s_root / "system");
        ::setenv("QELM_ROOT", s_root.c_str(), 1);
        // rgsvr.swd is run with "/s" and the path of halvik.so, and must exit 0 before the viewer
        // is used. QELM_ROOT, set just before, is inherited by the programs run here.
        ASSERT_EQ(runProgram((s_cd / "rgsvr.swd").string(), {"/s", (s_cd / "halvik.so").string()}).exitCode, 0);
        // A copy of the catalogue goes into s_root/system, the folder systemPath names for
        // asServed.
        fs::copy_file(s_cd / "dbqelmcd.swd", s_root / "system" / "dbqelmcd.swd");
        // The tree listing gives one tab-separated line per node; the node list drives the tree,
        // click and concurrency tests.
        qelm::testing::ProgramRun tree = viewer({"tree"});
        ASSERT_EQ(tree.exitCode, 0) << tree.err;
        std::istringstream lines(tree.out);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::size_t start = 0;
            // Every tab splits the line and empty fields are kept, so "a\t\tb" gives "a", "", "b".
            // The last field is added after the loop.
            for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                fields.push_back(line.substr(start, tab - start));
            fields.push_back(line.substr(start));
            // Lines with fewer than six fields are skipped. Field 4 is not kept, and field 5
            // becomes tag.
            if (fields.size() >= 6)
                s_nodes.push_back({fields[0], fields[1], fields[2], fields[3], fields[5]});
        }
        // More than a hundred nodes shows that the listing was parsed, not just a stray line.
        ASSERT_GT(s_nodes.size(), 100u);

        // The snapshot is taken before the server starts, and teardown expects the same after
        // every test.
        s_before = snapshot(s_cd);
        // Port 0 lets the kernel choose a free port, read back through port(). Four threads and 64
        // connections per address leave room for the sixteen-reader test, whose connections all
        // come from 127.0.0.1. The access log goes to a file the log test reads, and the CD folder
        // is the last argument.
        s_server = std::make_unique<ServerProcess>(
            QELMSERVE_PATH,
            std::vector<std::string>{"--listen", "127.0.0.1:0", "--threads", "4", "--per-ip", "64", "--log",
                                     (s_base / "access.log").string(), s_cd.string()},
            (s_base / "server.err").string());
        // A zero port means the server never said it was listening; its standard error tells why.
        ASSERT_NE(s_server->port(), 0) << s_server->errors();
        s_port = s_server->port();
    }

    static void TearDownTestSuite() {
        if (s_server) {
            // stop sends the signal and returns the exit status, which must be 0.
            EXPECT_EQ(s_server->stop(SIGTERM), 0) << s_server->errors();
            s_server.reset();
        }
        // s_base is still empty if setup failed before mkdtemp, and then nothing is compared or
        // removed.
        if (!s_base.empty()) {
            EXPECT_EQ(snapshot(s_cd), s_before) << "the CD folder is only read";
            fs::remove_all(s_base);
        }
    }

    static qelm::testing::ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args) {
        return qelm::testing::runProgram(program, args);
    }
    static qelm::testing::ProgramRun viewer(std::vector<std::string> args) {
        // --app-dir goes before the subcommand and tells the viewer where the CD copy is.
        args.insert(args.begin(), {"--app-dir", s_cd.string()});
        return runProgram((s_cd / "qelmview").string(), args);
    }
    static std::string cdPath() { return s_cd.string() + "/"; }
    static std::string systemPath() { return (s_root / "system").string() + "/"; }
    // The page file `qelmview page ...` writes, with the server's paths for the two folders.
    static std::string viewerPage(const std::vector<std::string>& args) {
        // args follow the word "page": {"tp", "010100"} runs "qelmview --app-dir CD page tp
        // 010100".
        std::vector<std::string> words = {"page"};
        words.insert(words.end(), args.begin(), args.end());
        qelm::testing::ProgramRun run = viewer(words);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The viewer prints the written page's path as the first line of its output. The file is
        // read, and its folder paths are turned into the server's.
        std::string path = run.out.substr(0, run.out.find('\n'));
        return asServed(qelm::testing::readFile(path));
    }
    // Both folder arguments end in '/', as cdPath and systemPath add it.
    static std::string asServed(const std::string& bytes) { return test::asServed(bytes, systemPath(), cdPath()); }
    // Returns a pointer into s_nodes, which stays valid because the vector is filled only in
    // setup; returns null when no node matches.
    static const Node* firstNode(const std::function<bool(const Node&)>& matches) {
        for (const Node& node : s_nodes)
            if (matches(node))
                return &node;
        return nullptr;
    }
    static bool hasChildren(const Node& node) {
        // A node counts as a folder when some node names it as parent; each call scans all the
        // nodes.
        return std::any_of(s_nodes.begin(), s_nodes.end(), [&](const Node& n) { return n.parent == node.key; });
    }

    // These are set once in SetUpTestSuite and read by every test: the temporary base, the CD copy
    // inside it and the viewer's root.
    static fs::path s_base, s_cd, s_root;
    static std::vector<Node> s_nodes;
    static std::vector<std::string> s_before;
    // This is the suite server. OwnServer tests start others beside it, so its port stays taken
    // throughout.
    static std::unique_ptr<ServerProcess> s_server;
    static std::uint16_t s_port;
};

// Static data members need one definition outside the class.
fs::path QelmserveTest::s_base, QelmserveTest::s_cd, QelmserveTest::s_root;
std::vector<Node> QelmserveTest::s_nodes;
std::vector<std::string> QelmserveTest::s_before;
std::unique_ptr<ServerProcess> QelmserveTest::s_server;
std::uint16_t QelmserveTest::s_port = 0;

TEST_F(QelmserveTest, SaysWhereItListens) {
    // line() is the first line the server printed, and the port it names must be the one it bound.
    EXPECT_EQ(s_server->line(), "qelmserve: listening on http://127.0.0.1:" + std::to_string(s_port) + "/");
}

TEST_F(QelmserveTest, ShowsTheTreeBesideTheHomePage) {
    // The root address is the server's own shell page, in UTF-8. It shows the CD's home page in an
    // iframe named pagina, the target of the tree's links.
    Answer shell = get(s_port, "/");
    ASSERT_EQ(shell.status, 200);
    EXPECT_EQ(shell.header("content-type"), "text/html; charset=utf-8");
    EXPECT_NE(shell.body.find("<iframe class=\"pagina\" name=\"pagina\" src=\"/index.html\""), std::string::npos);
    // Top-level nodes show their text. Each node with a tag links to /click/KEY, opening in the
    // iframe; folders without a tag get no link.
    for (const Node& node : s_nodes) {
        if (node.parent.empty()) {
            EXPECT_NE(shell.body.find("<span>" + node.text + "</span>"), std::string::npos) << node.key;
        }
        if (!node.tag.empty()) {
            std::string link = "href=\"/click/" + node.key + "\" target=\"pagina\"";
            EXPECT_NE(shell.body.find(link), std::string::npos) << node.key;
        }
    }
    // Everything the page refers to is there: style sheet, script, the nine pictures, the CD's artwork.
    std::set<std::string> checked;
    for (const std::string& reference : references(shell.body)) {
        // rfind(x, 0) == 0 is a starts-with test. Click links are left to their own test, and a
        // false result from insert skips a repeat.
        if (reference.rfind("/click/", 0) == 0 || !checked.insert(reference).second)
            continue;
        Answer answer = get(s_port, reference);
        EXPECT_EQ(answer.status, 200) << reference;
    }
    // Beyond answering 200, the shell must refer to each of the nine pictures, the style sheet,
    // the script and the search page.
    for (int picture = 1; picture <= 9; ++picture)
        EXPECT_TRUE(checked.count("/_qelm/figura-" + std::to_string(picture) + ".svg")) << picture;
    EXPECT_TRUE(checked.count("/_qelm/qelmserve.css"));
    EXPECT_TRUE(checked.count("/_qelm/qelmserve.js"));
    EXPECT_TRUE(checked.count("/sm.html"));
}

TEST_F(QelmserveTest, GivesEveryPageKindWithTheViewersBytes) {
    struct Case {
        std::string target;
        std::vector<std::string> viewerArgs;
    };
    // Each address is paired with the viewer subcommand that writes the same page. tp writes price
    // tables and tm materials levels; search writes the empty search page; sm and mt write form
    // results, with the unused fields passed empty.
    const std::vector<Case> cases = {
        {"/*010100", {"tp", "010100"}},
        {"/*010101", {"tp", "010101"}},
        {"/tm.html?M000000000?n=0", {"tm", "M000000000", "0"}},
        {"/tm.html?M010000000?n=1", {"tm", "M010000000", "1"}},
        {"/tm.html?M010100000?n=2", {"tm", "M010100000", "2"}},
        {"/tm.html?M010101000?n=3", {"tm", "M010101000", "3"}},
        {"/sm.html", {"search"}},
        {"/sm.html?codigo=01&botao_buscar=buscar", {"sm", "01", "", ""}},
        {"/sm.html?codigo=0102&botao_buscar=buscar", {"sm", "0102", "", ""}},
        {"/sm.html?desc_servico=" + formValue("fundações") + "&botao_buscar2=buscar",
         {"sm", "", formValue("fundações"), ""}},
        {"/tm.html?busca_codigo=&busca_desc=cimento&selecao=grupo&Submit=buscar", {"mt", "", "cimento", "grupo"}},
        {"/tm.html?busca_codigo=&busca_desc=cimento&selecao=preco&Submit=buscar", {"mt", "", "cimento", "preco"}},
        {"/tm.html?busca_codigo=M01&busca_desc=&selecao=preco&Submit=buscar", {"mt", "M01", "", "preco"}},
    };
    for (const Case& c : cases) {
        Answer answer = get(s_port, c.target);
        ASSERT_EQ(answer.status, 200) << c.target;
        // Generated pages are labelled ISO-8859-1 because their bytes are the viewer's, unchanged.
        EXPECT_EQ(answer.header("content-type"), "text/html; charset=iso-8859-1") << c.target;
        // viewerPage runs the viewer again for each case, so the comparison is with bytes made
        // now, not with a stored copy.
        EXPECT_EQ(answer.body, viewerPage(c.viewerArgs)) << c.target;
    }
}

TEST_F(QelmserveTest, FollowsEveryLinkAndFormOfThePages) {
    // Every address reachable from "/" and the pages' forms, as a browser resolves it.
    std::deque<std::string> waiting = {
        "/",
        "/sm.html?codigo=01&botao_buscar=buscar",
        "/sm.html?codigo=0101&botao_buscar=buscar",
        "/sm.html?desc_servico=" + formValue("canteiro de obras") + "&botao_buscar2=buscar",
        "/tm.html?busca_codigo=&busca_desc=" + formValue("aço") + "&selecao=grupo&Submit=buscar",
        "/tm.html?busca_codigo=M01&busca_desc=&selecao=preco&Submit=buscar",
    };
    // The start addresses are seeded into seen, so none is queued twice; every new address passes
    // through seen before it is queued.
    std::set<std::string> seen(waiting.begin(), waiting.end());
    std::map<std::string, int> kinds;
    int fetched = 0;
    // The crawl runs breadth first, with a ceiling of 4000 fetches so that pages producing endless
    // new addresses still end the loop; the check after the loop tells that case apart.
    while (!waiting.empty() && fetched < 4000) {
        std::string target = waiting.front();
        waiting.pop_front();
        Answer answer = get(s_port, target);
        ++fetched;
        // Clicks and document links answer 302. The location must be a CD file under /arvore/ and
        // must come as a PDF, which is counted as a document.
        if (answer.status == 302) {
            std::string location = answer.header("location");
            EXPECT_EQ(location.rfind("/arvore/", 0), 0u) << target << " -> " << location;
            answer = get(s_port, location);
            EXPECT_EQ(answer.header("content-type"), "application/pdf") << location;
            ++kinds["document"];
        }
        // After a redirect, this checks the status of the PDF, not of the click.
        ASSERT_EQ(answer.status, 200) << target;
        std::string type = answer.header("content-type");
        // Only generated HTML is scanned, and the links of the CD's own home page are not
        // followed.
        if (type.rfind("text/html", 0) != 0 || target.rfind("/index.html", 0) == 0)
            continue;
        // The page kind is recognised by a heading in its Latin-1 bytes; one page could count
        // under more than one kind.
        if (answer.body.find("TABELA DE PRE\xc7OS DO SERVI\xc7O") != std::string::npos)
            ++kinds["price"];
        if (answer.body.find("PESQUISA POR MATERIAL") != std::string::npos)
            ++kinds["materials"];
        if (answer.body.find("Resultado da Busca") != std::string::npos)
            ++kinds["search"];
        for (const std::string& reference : references(answer.body)) {
            // javascript: links and the server's own files under /_qelm/ lead to no page of the
            // CD.
            if (reference.rfind("javascript:", 0) == 0 || reference.rfind("/_qelm/", 0) == 0)
                continue;
            // The search page's style sheet lies beside it in the viewer's page folder, where no file of
            // that name exists either: the page is made to show without it.
            if (reference == "includes/estilos.css")
                continue;
            // "#CODE" is caught by the viewer in its browser; the shell's script sends it to the materials index.
            std::string next = reference[0] == '#' ? "/tm.html?M000000000?n=0" : resolve(target, reference);
            // The forms, as a browser sends them with something typed in: the materials form, and
            // the search page's two forms.
            std::vector<std::string> sent = {next};
            // A form that resolves to /tm.html and has the code field is the materials form. One
            // filled-in submission is queued in place of its bare action.
            if (next == "/tm.html" && answer.body.find("name='busca_codigo'") != std::string::npos)
                sent = {"/tm.html?busca_codigo=&busca_desc=cimento&selecao=preco&Submit=buscar"};
            // The search page has two forms sending to /sm.html, one by code and one by words;
            // both are sent filled in.
            if (next == "/sm.html" && answer.body.find("name='desc_servico'") != std::string::npos)
                sent = {"/sm.html?codigo=02&botao_buscar=buscar",
                        "/sm.html?desc_servico=" + formValue("Escavação") + "&botao_buscar2=buscar"};
            // A submission already seen from another page is not queued again.
            for (const std::string& address : sent)
                if (seen.insert(address).second)
                    waiting.push_back(address);
        }
    }
    // An empty queue means the crawl ended by itself within the 4000 fetches.
    EXPECT_TRUE(waiting.empty()) << "more addresses than expected";
    // Only lower bounds are checked, so that the sample's exact counts are not fixed here.
    EXPECT_GT(kinds["price"], 10);
    EXPECT_GT(kinds["materials"], 10);
    EXPECT_GT(kinds["search"], 3);
    EXPECT_GT(kinds["document"], 100);
}

TEST_F(QelmserveTest, AnswersTheSearchFormsLikeABrowserSendsThem) {
    Answer byCode = get(s_port, "/sm.html?codigo=0101&botao_buscar=buscar");
    ASSERT_EQ(byCode.status, 200);
    // The literal is split after \xf3 because the next letter, 'd', is a hex digit and would
    // otherwise be read into the escape. The same holds for \xf5 before "es".
    EXPECT_NE(byCode.body.find("Resultado da busca pelo c\xf3"
                               "digo 0101[..]:"),
              std::string::npos);
    // A code search for subgroup 0101 lists a relative link to that subgroup's price table.
    EXPECT_NE(byCode.body.find("href='*010101'"), std::string::npos) << "the subgroup's price table link";

    Answer byWords = get(s_port, "/sm.html?desc_servico=" + formValue("fundações") + "&botao_buscar2=buscar");
    ASSERT_EQ(byWords.status, 200);
    EXPECT_NE(byWords.body.find("Resultado da busca por funda\xe7\xf5"
                                "es :"),
              std::string::npos);
    // Hits of a word search link to files under /arvore/.
    EXPECT_NE(byWords.body.find("<a class='busca' href='/arvore/"), std::string::npos);

    Answer materials = get(s_port, "/tm.html?busca_codigo=&busca_desc=cimento&selecao=preco&Submit=buscar");
    ASSERT_EQ(materials.status, 200);
    EXPECT_NE(materials.body.find("RESULTADO DA PESQUISA"), std::string::npos);
    EXPECT_EQ(materials.body.find("N\xe3o h\xe1 itens cadastrados."), std::string::npos) << "cement is in the sample";
}

TEST_F(QelmserveTest, FindsNothingForStatementsQuotesAndLongValues) {
    // Quotes, statement fragments and a script tag travel escaped in the query. Each must come
    // back as an ordinary page that finds nothing. The 7000-letter values keep the request line
    // below the 8 KiB beyond which the bad-request test expects 414.
    const std::vector<std::string> targets = {
        "/sm.html?codigo=%27%3B+DROP+TABLE+arquivos%3B--&botao_buscar=buscar",
        "/sm.html?desc_servico=%27+OR+%271%27%3D%271&botao_buscar2=buscar",
        "/sm.html?desc_servico=%22%3E%3Cscript%3Ealert(1)%3C%2Fscript%3E&botao_buscar2=buscar",
        "/tm.html?busca_codigo=%27+OR+1%3D1--&busca_desc=&selecao=preco&Submit=buscar",
        "/tm.html?busca_codigo=&busca_desc=x%27%29+UNION+SELECT+*+FROM+diretorios--&selecao=grupo&Submit=buscar",
        "/sm.html?desc_servico=" + std::string(7000, 'z') + "&botao_buscar2=buscar",
        "/tm.html?busca_codigo=&busca_desc=" + std::string(7000, 'z') + "&selecao=preco&Submit=buscar",
    };
    for (const std::string& target : targets) {
        Answer answer = get(s_port, target);
        ASSERT_EQ(answer.status, 200) << target.substr(0, 120);
        // Materials searches must show their line for no items. Service searches must show the
        // result heading with no picture in the page.
        if (target.rfind("/tm.html", 0) == 0) {
            EXPECT_NE(answer.body.find("N\xe3o h\xe1 itens cadastrados."), std::string::npos) << target.substr(0, 120);
        } else {
            EXPECT_EQ(answer.body.find("<img"), std::string::npos) << target.substr(0, 120);
            EXPECT_NE(answer.body.find("Resultado da busca"), std::string::npos);
        }
    }
    // The catalogue is the same afterwards.
    EXPECT_EQ(get(s_port, "/*010100").body, viewerPage({"tp", "010100"}));
}

// The search inside the documents over the sample's index: twenty documents a
// page with the total and links between the pages, each hit a CD file the
// server serves, and a page (never an error) whatever the words hold.
TEST_F(QelmserveTest, SearchesTheDocumentsTextTwentyAPage) {
    Answer shell = get(s_port, "/");
    EXPECT_NE(shell.body.find("action=\"/busca\""), std::string::npos) << "the field stands in the command bar";

    // The total is read from the text, and the page count and the check across pages are both
    // worked out from it.
    Answer first = get(s_port, "/busca?q=" + std::string("especificacao"));
    ASSERT_EQ(first.status, 200);
    EXPECT_NE(first.header("content-type").find("utf-8"), std::string::npos);
    // The total may carry dots as thousands separators, so "1.234" becomes 1234 once the dots are
    // removed.
    std::regex totalText("([0-9.]+) documentos encontrados");
    std::smatch total;
    ASSERT_TRUE(std::regex_search(first.body, total, totalText)) << first.body.substr(0, 3000);
    std::string digits = total[1];
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int documents = std::stoi(digits);
    ASSERT_GT(documents, 20) << "the sample has more than a page of them";
    // Each hit's title link; the captured address includes its fragment.
    const std::regex hitLink("class='titulo' href='([^']+)'");
    auto links = [&](const std::string& body) {
        std::vector<std::string> out;
        for (std::sregex_iterator it(body.begin(), body.end(), hitLink), end; it != end; ++it)
            out.push_back((*it)[1]);
        return out;
    };
    const std::vector<std::string> firstLinks = links(first.body);
    // The first page of a search with more than 20 hits holds exactly 20.
    EXPECT_EQ(firstLinks.size(), 20u);
    for (const std::string& link : firstLinks) {
        ASSERT_EQ(link.rfind("/arvore/", 0), 0u) << link;
        // The #page= fragment is meant for the PDF viewer, so the server is asked for the file
        // alone.
        const std::string file = link.substr(0, link.find('#'));
        // A five-byte range proves that each hit is a PDF without fetching it whole.
        EXPECT_EQ(get(s_port, file, "Range: bytes=0-4\r\n").body, "%PDF-") << file;
        EXPECT_NE(link.find("#page="), std::string::npos) << link;
    }
    // The first page links forward only, and the last page links back only.
    EXPECT_NE(first.body.find("rel=\"next\""), std::string::npos);
    EXPECT_EQ(first.body.find("rel=\"prev\""), std::string::npos);

    // This is ceiling division: 45 documents give (45 + 19) / 20 = 3 pages, and the last holds 45
    // - 2 * 20 = 5 links.
    const int lastPage = (documents + 19) / 20;
    Answer last = get(s_port, "/busca?q=" + std::string("especificacao") + "&pagina=" + std::to_string(lastPage));
    EXPECT_EQ(links(last.body).size(), static_cast<std::size_t>(documents - (lastPage - 1) * 20));
    EXPECT_NE(last.body.find("rel=\"prev\""), std::string::npos);
    EXPECT_EQ(last.body.find("rel=\"next\""), std::string::npos);
    // Pages past the last show the last; no document is listed twice across the pages.
    EXPECT_EQ(get(s_port, "/busca?q=" + std::string("especificacao") + "&pagina=999999").body, last.body);
    // The file part of every link across all pages must be unique, and the count must equal the
    // total, so the pages neither overlap nor leave gaps.
    std::set<std::string> seen;
    for (int page = 1; page <= lastPage; ++page)
        for (const std::string& link :
             links(get(s_port, "/busca?q=" + std::string("especificacao") + "&pagina=" + std::to_string(page)).body))
            EXPECT_TRUE(seen.insert(link.substr(0, link.find('#'))).second) << link;
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(documents));

    // These are query-syntax fragments, NULs, broken escapes, a second '?', a price-table address,
    // a negative page, 10000 letters and no query at all. Each must still bring the search page
    // with status 200.
    const std::vector<std::string> hostile = {
        "/busca?q=%22",
        "/busca?q=*",
        "/busca?q=a+OR+(b",
        "/busca?q=NEAR(a+b)+%5Ec%3Ad",
        "/busca?q=%00",
        "/busca?q=a%00b",
        "/busca?q=%zz%4",
        "/busca?q=100%",
        "/busca?q=%FF%FE",
        "/busca?q=a?n=1",
        "/busca?q=*010100",
        "/busca?q=x&pagina=-1",
        "/busca?q=" + std::string(10000, 'x'),
        "/busca",
        "/busca?q=%27%3B+DROP+TABLE+arquivos%3B--",
    };
    for (const std::string& target : hostile) {
        Answer answer = get(s_port, target);
        EXPECT_EQ(answer.status, 200) << target.substr(0, 80);
        EXPECT_NE(answer.body.find("<title>Busca no texto dos documentos</title>"), std::string::npos)
            << target.substr(0, 80);
    }
    // A repeat of the first search, byte for byte, shows that the hostile queries changed nothing
    // it reads.
    EXPECT_EQ(get(s_port, "/busca?q=" + std::string("especificacao")).body, first.body) << "the catalogue is unchanged";
}

TEST_F(QelmserveTest, ClicksEachKindOfNodeLikeTheViewer) {
    // These are the first node of each kind in tree order. A price table has a tag starting "*"
    // and materials "#"; a document tag ends in ".pdf". Information has image "9" and a tag; the
    // inner folder is untagged with a parent and children; the root has no parent.
    const Node* price = firstNode([](const Node& n) { return n.tag.rfind("*", 0) == 0; });
    const Node* materials = firstNode([](const Node& n) { return n.tag.rfind("#", 0) == 0; });
    const Node* document = firstNode([](const Node& n) { return n.tag.size() > 4 && n.tag.ends_with(".pdf"); });
    const Node* information = firstNode([](const Node& n) { return n.image == "9" && !n.tag.empty(); });
    const Node* folder = firstNode([](const Node& n) { return n.tag.empty() && !n.parent.empty() && hasChildren(n); });
    const Node* root = firstNode([](const Node& n) { return n.parent.empty(); });
    ASSERT_TRUE(price && materials && document && information && folder && root);

    // For page kinds, the server's answer must equal the page written by the viewer's click, after
    // path mapping.
    for (const Node* page : {price, materials}) {
        qelm::testing::ProgramRun click = viewer({"click", page->key});
        ASSERT_EQ(click.exitCode, 0) << click.err;
        Answer answer = get(s_port, "/click/" + page->key);
        ASSERT_EQ(answer.status, 200) << page->key;
        EXPECT_EQ(answer.header("content-type"), "text/html; charset=iso-8859-1");
        EXPECT_EQ(answer.body, asServed(qelm::testing::readFile(click.out.substr(0, click.out.find('\n')))))
            << page->key;
    }
    // For file kinds, the viewer prints a file path. The server redirects to that path as served,
    // and the redirect must lead to a file that exists.
    for (const Node* file : {document, information}) {
        qelm::testing::ProgramRun click = viewer({"click", file->key});
        ASSERT_EQ(click.exitCode, 0) << click.err;
        Answer answer = get(s_port, "/click/" + file->key);
        ASSERT_EQ(answer.status, 302) << file->key;
        EXPECT_EQ(answer.header("location"), asServed(click.out.substr(0, click.out.find('\n'))));
        EXPECT_EQ(get(s_port, answer.header("location")).status, 200);
    }
    // The viewer prints nothing for a folder. The server answers with its shell, with that folder
    // open and the menu toggle checked.
    for (const Node* opened : {folder, root}) {
        EXPECT_EQ(viewer({"click", opened->key}).out, "") << "the viewer's click of a folder does nothing";
        Answer answer = get(s_port, "/click/" + opened->key);
        ASSERT_EQ(answer.status, 200) << opened->key;
        EXPECT_EQ(answer.header("content-type"), "text/html; charset=utf-8");
        EXPECT_NE(answer.body.find("class=\"caminho\"><summary>"), std::string::npos) << "the folder stands open";
        EXPECT_NE(answer.body.find("id=\"menu-aberto\" class=\"chave-menu\" checked>"), std::string::npos);
    }
    // Unknown and empty keys are not found, while a NUL in the key makes the request malformed:
    // 400, not 404.
    EXPECT_EQ(get(s_port, "/click/no-such-node").status, 404);
    EXPECT_EQ(get(s_port, "/click/").status, 404);
    EXPECT_EQ(get(s_port, "/click/" + price->key + "%00").status, 400);
}

TEST_F(QelmserveTest, ServesDocumentsWithValidatorsAndRanges) {
    const std::string path = "/arvore/01/010100/et010101.pdf";
    const std::string bytes = qelm::testing::readFile(s_cd / path.substr(1));
    ASSERT_GT(bytes.size(), 100u);

    Answer whole = get(s_port, path);
    ASSERT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, bytes);
    EXPECT_EQ(whole.header("content-type"), "application/pdf");
    EXPECT_EQ(whole.header("accept-ranges"), "bytes");
    const std::string tag = whole.header("etag");
    const std::string modified = whole.header("last-modified");
    ASSERT_FALSE(tag.empty());
    ASSERT_FALSE(modified.empty());

    // The ETag goes back exactly as it was received, quotes included.
    Answer again = get(s_port, path, "If-None-Match: " + tag + "\r\n");
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());
    EXPECT_EQ(again.header("etag"), tag);
    EXPECT_EQ(get(s_port, path, "If-Modified-Since: " + modified + "\r\n").status, 304);
    // An ETag that does not match brings the full file.
    EXPECT_EQ(get(s_port, path, "If-None-Match: \"older\"\r\n").status, 200);

    // Ranges are inclusive, so 10-49 is 40 bytes, hence substr(10, 40); content-range names the
    // file size after the slash.
    Answer part = get(s_port, path, "Range: bytes=10-49\r\n");
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, bytes.substr(10, 40));
    EXPECT_EQ(part.header("content-range"), "bytes 10-49/" + std::to_string(bytes.size()));
    // A suffix range asks for the last 20 bytes.
    Answer tail = get(s_port, path, "Range: bytes=-20\r\n");
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(tail.body, bytes.substr(bytes.size() - 20));
    // A range starting at the size begins past the last byte, at size - 1, so it cannot be
    // satisfied. The answer is 416, with "*" in place of the range.
    Answer past = get(s_port, path, "Range: bytes=" + std::to_string(bytes.size()) + "-\r\n");
    EXPECT_EQ(past.status, 416);
    EXPECT_EQ(past.header("content-range"), "bytes */" + std::to_string(bytes.size()));
    // If-Range with a stale ETag drops the range and sends the whole file; with the current ETag
    // the range applies.
    EXPECT_EQ(get(s_port, path, "Range: bytes=0-9\r\nIf-Range: \"older\"\r\n").status, 200);
    EXPECT_EQ(get(s_port, path, "Range: bytes=0-9\r\nIf-Range: " + tag + "\r\n").status, 206);

    // Types follow file extensions, and the home page is served from disk byte for byte.
    EXPECT_EQ(get(s_port, "/imagens/page_tp.gif").header("content-type"), "image/gif");
    EXPECT_EQ(get(s_port, "/index.html").header("content-type"), "text/html; charset=iso-8859-1");
    EXPECT_EQ(get(s_port, "/index.html").body, qelm::testing::readFile(s_cd / "index.html"));
}

TEST_F(QelmserveTest, AnswersHeadWithTheHeadersAlone) {
    // The targets cover the shell, a price table, a materials level, a document, a static asset
    // and a 404.
    for (const std::string target : {"/", "/*010100", "/tm.html?M010000000?n=1", "/arvore/01/010100/et010101.pdf",
                                     "/_qelm/qelmserve.css", "/no-such-file"}) {
        Answer full = get(s_port, target);
        Connection connection(s_port);
        connection.sendBytes("HEAD " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
        Answer head = connection.readAnswer(true);
        EXPECT_EQ(head.status, full.status) << target;
        // content-length must be the size of the GET body, though no body follows.
        EXPECT_EQ(head.header("content-length"), std::to_string(full.body.size())) << target;
        EXPECT_EQ(head.header("content-type"), full.header("content-type")) << target;
        // Nothing follows the headers: the next request on the connection is answered at once.
        connection.sendBytes("GET /_qelm/figura-1.svg HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        Answer next = connection.readAnswer();
        EXPECT_EQ(next.status, 200) << target;
        EXPECT_EQ(next.body.rfind("<svg", 0), 0u) << target;
    }
}

TEST_F(QelmserveTest, CompressesGeneratedPagesForClientsThatTakeGzip) {
    for (const std::string target : {"/*010100", "/tm.html?M000000000?n=0", "/"}) {
        Answer plain = get(s_port, target);
        // gzip is offered beside another encoding, as browsers do.
        Answer packed = get(s_port, target, "Accept-Encoding: gzip, deflate\r\n");
        ASSERT_EQ(packed.status, 200);
        EXPECT_EQ(packed.header("content-encoding"), "gzip") << target;
        // Vary tells caches that the body depends on Accept-Encoding.
        EXPECT_EQ(packed.header("vary"), "Accept-Encoding");
        // The compressed body must be smaller and must decompress to the exact bytes of the plain
        // answer.
        EXPECT_LT(packed.body.size(), plain.body.size());
        EXPECT_EQ(gunzip(packed.body), plain.body) << target;
        EXPECT_EQ(plain.header("content-encoding"), "");
    }
    // Documents go as they are: they are compressed already, and byte ranges refer to the file.
    EXPECT_EQ(get(s_port, "/arvore/01/010100/et010101.pdf", "Accept-Encoding: gzip\r\n").header("content-encoding"),
              "");
}

TEST_F(QelmserveTest, RefusesBadRequestsAndChangesNothing) {
    struct Case {
        std::string request; // the request line and any headers, without the final blank line
        std::set<int> statuses;
        const char* why;
    };
    // This is the text written into segredo.txt at setup; any answer containing it has served that
    // file.
    const std::string secret = "not part of the CD";
    // Traversal attempts may be turned away as malformed (400) or as not found (404). Links out,
    // folder listings, NULs, broken escapes, over-long targets and methods other than GET and HEAD
    // each expect the statuses listed. The NUL case passes length 25 so the string keeps the byte
    // after "index"; built from the literal alone, it would end there.
    const std::vector<Case> cases = {
        {"GET /../segredo.txt HTTP/1.1", {400, 404}, "a parent folder"},
        {"GET /arvore/../../segredo.txt HTTP/1.1", {400, 404}, "out through a folder"},
        {"GET /%2e%2e/segredo.txt HTTP/1.1", {400, 404}, "an escaped parent folder"},
        {"GET /%2E%2E%2Fsegredo.txt HTTP/1.1", {400, 404}, "escaped dots and slash"},
        {"GET /arvore%2f..%2f..%2fsegredo.txt HTTP/1.1", {400, 404}, "escaped slashes"},
        {"GET /..%5c..%5csegredo.txt HTTP/1.1", {400, 404}, "escaped backslashes"},
        {"GET /arvore\\..\\..\\segredo.txt HTTP/1.1", {400, 404}, "backslashes"},
        {"GET //etc/passwd HTTP/1.1", {400, 404}, "an absolute path"},
        {"GET /%2fetc%2fpasswd HTTP/1.1", {400, 404}, "an escaped absolute path"},
        {"GET http://127.0.0.1/../segredo.txt HTTP/1.1", {400, 404}, "an absolute URL"},
        {"GET /imagens/segredo.txt HTTP/1.1", {404}, "a link pointing out"},
        {"GET /fora/segredo.txt HTTP/1.1", {404}, "a folder link pointing out"},
        {"GET /arvore/ HTTP/1.1", {404}, "no folder listings"},
        {"GET /arvore HTTP/1.1", {404}, "no folder listings"},
        {"GET /imagens/ HTTP/1.1", {404}, "no folder listings"},
        {"GET /.%2e/segredo.txt HTTP/1.1", {400, 404}, "half escaped parent"},
        {"GET /index.html%00.pdf HTTP/1.1", {400}, "an escaped NUL"},
        {"GET /sm.html?codigo=%00&botao_buscar=buscar HTTP/1.1", {400}, "an escaped NUL in a form value"},
        {std::string("GET /index\0.html HTTP/1.1", 25), {400}, "a NUL byte"},
        {"GET /a%zz HTTP/1.1", {400}, "an escape that is not hexadecimal"},
        {"GET /a% HTTP/1.1", {400}, "an escape cut short"},
        {"GET /tm.html?busca_codigo=%4&busca_desc=&selecao=preco&Submit=buscar HTTP/1.1", {400}, "an escape cut short"},
        {"GET /" + std::string(8300, 'a') + " HTTP/1.1", {414}, "over 8 KiB"},
        {"GET /sm.html?desc_servico=" + std::string(9000, 'b') + "&botao_buscar2=buscar HTTP/1.1", {414}, "over 8 KiB"},
        {"GET /" + std::string(40000, 'c') + " HTTP/1.1", {414}, "far over the limit"},
        {"POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Type: text/plain", {405}, "POST"},
        {"PUT /index.html HTTP/1.1\r\nContent-Length: 3", {405}, "PUT"},
        {"DELETE /index.html HTTP/1.1", {405}, "DELETE"},
        {"OPTIONS * HTTP/1.1", {405}, "OPTIONS"},
        {"TRACE / HTTP/1.1", {405}, "TRACE"},
        {"PATCH /index.html HTTP/1.1", {405}, "PATCH"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh connection, which the server closes after its answer.
        Connection connection(s_port);
        ASSERT_TRUE(connection.connected());
        // Each case is completed with Host, Connection: close and the blank line.
        connection.sendBytes(c.request + "\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        Answer answer = connection.readAnswer();
        EXPECT_TRUE(c.statuses.count(answer.status)) << c.why << ": " << answer.status;
        EXPECT_EQ(answer.body.find(secret), std::string::npos) << c.why;
        if (answer.status == 405) {
            EXPECT_EQ(answer.header("allow"), "GET, HEAD") << c.why;
        }
        // A readable error page must come with every status except the 414 for the 40000-byte
        // request.
        if (answer.status != 414 || c.request.size() < 20000) {
            EXPECT_NE(answer.body.find("<h1"), std::string::npos) << c.why << ": a clear page comes with the status";
        }
    }
    // The bad requests must have left every file of the CD as it was.
    EXPECT_EQ(snapshot(s_cd), s_before);
    EXPECT_EQ(get(s_port, "/*010100").status, 200) << "the server goes on serving";
}

TEST_F(QelmserveTest, SixteenReadersAtOnceEachGetTheirOwnPage) {
    // Ten price tables from the tree and six materials levels make sixteen targets, one per
    // reader.
    std::vector<std::string> targets;
    for (const Node& node : s_nodes)
        if (node.tag.rfind("*", 0) == 0 && targets.size() < 10)
            targets.push_back("/" + node.tag);
    for (const char* level : {"/tm.html?M000000000?n=0", "/tm.html?M010000000?n=1", "/tm.html?M020000000?n=1",
                              "/tm.html?M010100000?n=2", "/tm.html?M010101000?n=3", "/tm.html?M020100000?n=2"})
        targets.push_back(level);
    ASSERT_EQ(targets.size(), 16u);
    std::vector<std::string> expected;
    for (const std::string& target : targets)
        expected.push_back(get(s_port, target).body);
    // The sixteen expected pages must all differ, or a reader handed another reader's page could
    // still pass.
    ASSERT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), 16u) << "sixteen different pages";

    // start counts the readers that are ready. Each waits until all sixteen have arrived, so their
    // requests overlap.
    std::atomic<int> wrong{0}, failed{0}, start{0};
    std::vector<std::thread> readers;
    for (std::size_t r = 0; r < targets.size(); ++r)
        readers.emplace_back([&, r] {
            ++start;
            while (start < 16)
                std::this_thread::yield();
            // Each reader keeps one connection for 40 requests, 640 in all, against the suite
            // server's four threads.
            Connection connection(s_port);
            for (int round = 0; round < 40; ++round) {
                connection.sendBytes("GET " + targets[r] + " HTTP/1.1\r\nHost: x\r\n\r\n");
                Answer answer = connection.readAnswer();
                // Errors and wrong pages are counted, and the totals are asserted after the join.
                if (answer.status != 200)
                    ++failed;
                else if (answer.body != expected[r])
                    ++wrong;
            }
        });
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(wrong, 0) << "a reader got a page that was not the one it asked for";
}

TEST_F(QelmserveTest, LogsEachRequestInTheCommonLogFormat) {
    get(s_port, "/tm.html?M010000000?n=1");
    get(s_port, "/no-such-file");
    // The line is written when the answer is complete; give the server a moment.
    std::string log;
    // The loop polls up to 500 × 20 ms = 10 s for the second request's line, reading the whole log
    // each time.
    for (int i = 0; i < 500 && log.find("/no-such-file") == std::string::npos; ++i) {
        std::this_thread::sleep_for(20ms);
        log = qelm::testing::readFile(s_base / "access.log");
    }
    // The common log format: the address, "-" for identity and user, the time as
    // [dd/Mon/yyyy:hh:mm:ss zone], the request line in quotes, the status and the size.
    const std::regex line(R"(127\.0\.0\.1 - - \[\d\d/[A-Z][a-z]{2}/\d{4}:\d\d:\d\d:\d\d [+-]\d{4}\] )"
                          R"("GET /tm\.html\?M010000000\?n=1 HTTP/1\.1" 200 \d+)");
    EXPECT_TRUE(std::regex_search(log, line)) << log.substr(0, 500);
    EXPECT_NE(log.find("\"GET /no-such-file HTTP/1.1\" 404 "), std::string::npos);
    // errors() is the server's standard error; with --log FILE, no request line may appear there.
    EXPECT_EQ(s_server->errors().find("GET /"), std::string::npos) << "the log goes to its file only";
}

// The tests below start servers of their own.

class OwnServer : public QelmserveTest {
protected:
    // The sample a hundred times over, where a materials search by a single letter takes a while.
    fs::path largeSample() {
        // The large sample is built once per run under s_base; later tests find its catalogue
        // there and reuse it.
        const fs::path large = s_base / "grande";
        if (!fs::exists(large / "dbqelmcd.swd")) {
            qelm::testing::ProgramRun sample = runProgram(QELMCAT_PATH, {"sample", large.string(), "--scale", "100"});
            EXPECT_EQ(sample.exitCode, 0) << sample.err;
        }
        return large;
    }

    std::unique_ptr<ServerProcess> start(std::vector<std::string> args, const std::string& name,
                                         const fs::path& folder = {}) {
        // The CD folder is the last argument: the shared copy unless a folder is given. Standard
        // error goes to NAME.err under s_base.
        args.push_back(folder.empty() ? s_cd.string() : folder.string());
        return std::make_unique<ServerProcess>(QELMSERVE_PATH, args, (s_base / (name + ".err")).string());
    }
};

TEST_F(OwnServer, StopsCleanlyOnSigtermAndSigint) {
    // Each signal gets a fresh server.
    for (int signal : {SIGTERM, SIGINT}) {
        auto server = start({"--listen", "127.0.0.1:0"}, "stop");
        ASSERT_NE(server->port(), 0) << server->errors();
        // Requests under way when the signal comes are answered in full.
        std::vector<std::unique_ptr<Connection>> open;
        // Four word searches are sent, and the server gets 50 ms to take them up before the
        // signal.
        for (int i = 0; i < 4; ++i) {
            open.push_back(std::make_unique<Connection>(server->port()));
            open.back()->sendBytes("GET /sm.html?desc_servico=a&botao_buscar2=buscar HTTP/1.1\r\nHost: x\r\n\r\n");
        }
        std::this_thread::sleep_for(50ms);
        ::kill(server->pid(), signal);
        for (auto& connection : open)
            EXPECT_EQ(connection->readAnswer().status, 200);
        EXPECT_EQ(server->waitForExit(30s), 0) << server->errors();
        // Once the server is gone, connecting to its port fails.
        EXPECT_FALSE(Connection(server->port()).connected()) << "no longer listening";
    }
}

TEST_F(OwnServer, AnswersOtherPagesWhileSlowSearchesRun) {
    const fs::path large = largeSample();
    // Two page threads face four slow one-letter materials searches on the large sample.
    auto server = start({"--listen", "127.0.0.1:0", "--threads", "2", "--per-ip", "64"}, "searches", large);
    ASSERT_NE(server->port(), 0) << server->errors();
    const std::string search = "/tm.html?busca_codigo=&busca_desc=a&selecao=preco&Submit=buscar";
    // More searches at once than there are page threads.
    std::vector<std::unique_ptr<Connection>> searches;
    for (int i = 0; i < 4; ++i) {
        searches.push_back(std::make_unique<Connection>(server->port()));
        searches.back()->sendBytes("GET " + search + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    }
    // Price tables, materials levels and the materials general index (made on a page thread) come
    // while the searches are still under way.
    for (const std::string target : {"/*010100", "/tm.html?M010000000?n=1", "/tm.html?M000000000?n=0", "/*020100",
                                     "/tm.html?M010101000?n=3", "/tm.html?M000000000?n=0"})
        EXPECT_EQ(get(server->port(), target).status, 200) << target;
    // This counts searches whose answer had not yet begun when the quick pages were done. At least
    // one must still be waiting, or the quick pages might merely have queued behind them.
    int waiting = 0;
    for (auto& connection : searches)
        waiting += connection->answerStarted() ? 0 : 1;
    EXPECT_GT(waiting, 0) << "every search was answered before the other pages";
    for (auto& connection : searches)
        EXPECT_EQ(connection->readAnswer(false, 120s).status, 200);
    EXPECT_EQ(server->stop(), 0);
}

TEST_F(OwnServer, LimitsTheConnectionsOfOneClient) {
    // With no --per-ip given, the test expects room for eight connections from 127.0.0.1.
    auto server = start({"--listen", "127.0.0.1:0"}, "perip");
    ASSERT_NE(server->port(), 0) << server->errors();
    std::vector<std::unique_ptr<Connection>> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(std::make_unique<Connection>(server->port()));
        ASSERT_TRUE(held.back()->connected());
    }
    // The ninth connection from the same address is closed without an answer.
    std::this_thread::sleep_for(200ms);
    // The ninth may be refused before it connects or closed afterwards, and either passes.
    Connection ninth(server->port());
    if (ninth.connected()) {
        ninth.sendBytes("GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_TRUE(ninth.readAnswer(false, 10s).closed);
    }
    // One of the eight answers, and once one is gone a new one is taken.
    held[0]->sendBytes("GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(held[0]->readAnswer().status, 200);
    // pop_back destroys the eighth Connection and frees its place; the 200 ms pause lets the
    // server see it go.
    held.pop_back();
    std::this_thread::sleep_for(200ms);
    Connection again(server->port());
    ASSERT_TRUE(again.connected());
    again.sendBytes("GET /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(again.readAnswer().status, 200);
    EXPECT_EQ(server->stop(), 0);
}

TEST_F(OwnServer, ClosesIdleAndIncompleteConnectionsWithinThirtySeconds) {
    auto server = start({"--listen", "127.0.0.1:0"}, "idle");
    ASSERT_NE(server->port(), 0) << server->errors();
    Connection idle(server->port());
    Connection incomplete(server->port());
    Connection afterAnswer(server->port());
    ASSERT_TRUE(idle.connected() && incomplete.connected() && afterAnswer.connected());
    // A request with a header cut off mid-value and no blank line.
    incomplete.sendBytes("GET /index.html HTTP/1.1\r\nHost: 127.0");
    // A complete keep-alive request; after its answer the connection sits idle.
    afterAnswer.sendBytes("GET /_qelm/figura-1.svg HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(afterAnswer.readAnswer().status, 200);
    // The three waits run in parallel, so the test takes about 35 s rather than three times that.
    std::thread waitIdle([&] { EXPECT_TRUE(idle.waitForClose(35s)) << "an idle connection"; });
    std::thread waitIncomplete([&] { EXPECT_TRUE(incomplete.waitForClose(35s)) << "an incomplete request"; });
    EXPECT_TRUE(afterAnswer.waitForClose(35s)) << "a connection kept alive after its answer";
    waitIdle.join();
    waitIncomplete.join();
    EXPECT_EQ(server->stop(), 0);
}

TEST_F(OwnServer, KeepsTheLogOffUnlessAskedAndWritesItToStandardErrorWithADash) {
    // Without --log, a request leaves the server's standard error empty.
    auto quiet = start({"--listen", "127.0.0.1:0"}, "quiet");
    ASSERT_NE(quiet->port(), 0);
    get(quiet->port(), "/index.html");
    EXPECT_EQ(quiet->stop(), 0);
    EXPECT_EQ(quiet->errors(), "");

    // "-" sends the access log to standard error.
    auto logging = start({"--listen", "127.0.0.1:0", "--log", "-"}, "dash");
    ASSERT_NE(logging->port(), 0);
    get(logging->port(), "/index.html");
    EXPECT_EQ(logging->stop(), 0);
    EXPECT_NE(logging->errors().find("\"GET /index.html HTTP/1.1\" 200 "), std::string::npos) << logging->errors();
}

TEST_F(OwnServer, ListensOnIpv6Loopback) {
    auto server = start({"--listen", "[::1]:0"}, "ipv6");
    // A zero port means the server could not listen on ::1, and the test is skipped.
    if (server->port() == 0)
        GTEST_SKIP() << "no IPv6 loopback here: " << server->errors();
    EXPECT_EQ(server->line().rfind("qelmserve: listening on http://[::1]:", 0), 0u) << server->line();
    Connection connection(server->port(), "::1");
    ASSERT_TRUE(connection.connected());
    connection.sendBytes("GET /*010100 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(connection.readAnswer().status, 200);
    EXPECT_EQ(server->stop(), 0);
}

TEST_F(OwnServer, ExplainsWhyItCannotStart) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // Usage errors exit 2 and failures at start exit 1. The listen case reuses the suite server's
    // port, which is still bound. Nothing may go to standard output.
    const std::vector<Case> cases = {
        {{}, 2, "no CD folder given"},
        {{"--threads", "none", s_cd.string()}, 2, "--threads wants"},
        {{(s_base / "no-such-cd").string()}, 1, "does not exist"},
        {{s_base.string()}, 1, "has no catalogue"},
        {{"--listen", "127.0.0.1:" + std::to_string(s_port), s_cd.string()}, 1, "cannot listen on"},
        {{"--log", (s_base / "no" / "such" / "log").string(), s_cd.string()}, 1, "cannot be opened"},
    };
    for (const Case& c : cases) {
        qelm::testing::ProgramRun run = runProgram(QELMSERVE_PATH, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(OwnServer, AnswersWhileTheCatalogueCannotBeOpenedAndRecoversAfter) {
    const fs::path cd = smallCd(s_cd, s_base / "ocupado");
    auto server = start({"--listen", "127.0.0.1:0", "--threads", "4", "--per-ip", "64"}, "busy", cd);
    ASSERT_NE(server->port(), 0) << server->errors();
    // The catalogue away for a moment (a new edition being copied in): the request threads'
    // first opening of it fails.
    fs::rename(cd / "dbqelmcd.swd", cd / "dbqelmcd.swd.novo");
    // Twelve requests, more than the four threads, meet the missing catalogue; each must answer
    // 503 with Retry-After.
    for (int i = 0; i < 12; ++i) {
        Answer answer = get(server->port(), "/*010100");
        EXPECT_EQ(answer.status, 503) << i;
        EXPECT_FALSE(answer.header("retry-after").empty()) << i;
    }
    fs::rename(cd / "dbqelmcd.swd.novo", cd / "dbqelmcd.swd");
    // Once it is back every thread reads it again.
    std::this_thread::sleep_for(1s);
    // After the catalogue is back, every one of 40 requests must succeed.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(get(server->port(), "/*010100").status, 200) << i;
    EXPECT_EQ(server->stop(), 0);
}

TEST_F(OwnServer, StopsWithinTenSecondsUnderLoadAndSkipsPagesOfClientsGone) {
    const fs::path large = largeSample();
    const fs::path log = s_base / "gone.log";
    auto server =
        start({"--listen", "127.0.0.1:0", "--threads", "2", "--per-ip", "512", "--log", log.string()}, "gone", large);
    ASSERT_NE(server->port(), 0) << server->errors();
    const std::string search = "/tm.html?busca_codigo=&busca_desc=a&selecao=preco&Submit=buscar";
    // Searches whose clients leave while they wait: at most the ones already running are made.
    {
        // Forty searches get a distinct &n= each, so their log lines can be told apart. Leaving
        // the block after 300 ms destroys the connections, so the clients are gone while most
        // searches still wait.
        std::vector<std::unique_ptr<Connection>> leaving;
        for (int i = 0; i < 40; ++i) {
            leaving.push_back(std::make_unique<Connection>(server->port()));
            leaving.back()->sendBytes("GET " + search + "&n=" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\n\r\n");
        }
        std::this_thread::sleep_for(300ms);
    }
    Answer after = get(server->port(), "/tm.html?M000000000?n=0");
    EXPECT_EQ(after.status, 200);
    // The log line of the index comes once it is sent; the searches' lines, if any, before it.
    std::string lines;
    // The loop polls up to 300 × 100 ms = 30 s for the index's log line; the second after it gives
    // lagging lines time to arrive.
    for (int i = 0; i < 300 && lines.find("M000000000") == std::string::npos; ++i) {
        std::this_thread::sleep_for(100ms);
        lines = qelm::testing::readFile(log);
    }
    std::this_thread::sleep_for(1s);
    lines = qelm::testing::readFile(log);
    std::size_t made = 0;
    // This counts search lines with status 200. From each match, the next '"' closes the request
    // line, and the five characters after it must be " 200 ".
    for (std::size_t at = lines.find("busca_desc=a"); at != std::string::npos; at = lines.find("busca_desc=a", at + 1))
        made += lines.compare(lines.find('"', at) + 1, 5, " 200 ") == 0 ? 1 : 0;
    // Fewer than ten of the forty may be made, since searches whose client left before a thread
    // took them must be skipped.
    EXPECT_LT(made, 10u) << "pages of clients that had gone were made:\n" << lines;

    // Under load, with more searches waiting than page threads: a bounded, clean stop.
    std::vector<std::unique_ptr<Connection>> waiting;
    // Sixty searches against two threads, then SIGTERM with an 11 s ceiling.
    for (int i = 0; i < 60; ++i) {
        waiting.push_back(std::make_unique<Connection>(server->port()));
        waiting.back()->sendBytes("GET " + search + " HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    std::this_thread::sleep_for(300ms);
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_EQ(server->stop(SIGTERM, 11s), 0) << server->errors();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 11s);
    EXPECT_EQ(server->errors().find("suspended"), std::string::npos) << server->errors();
    for (auto& connection : waiting) {
        Answer answer = connection->readAnswer(false, 5s);
        // Each waiting client gets its page, a 503 or a closed connection, all within 5 s.
        EXPECT_TRUE(answer.closed || answer.status == 200 || answer.status == 503) << answer.status;
    }
}

TEST_F(OwnServer, KeepsRoomForNewClientsAgainstSlowHeadersFromManyAddresses) {
    // 300 descriptors: room for (300 - 64) / 2 = 118 connections, of which 11 are kept for newcomers.
    const std::vector<std::string> args = {
        "--nofile=300:300", QELMSERVE_PATH, "--listen", "127.0.0.1:0", "--per-ip", "4", s_cd.string()};
    // prlimit runs the server with at most 300 open files, both soft and hard; the bounds checked
    // below follow the count in the comment above.
    ServerProcess server("/usr/bin/prlimit", args, (s_base / "many.err").string());
    ASSERT_NE(server.port(), 0) << "prlimit (util-linux) is needed: " << server.errors();
    std::vector<int> slow;
    for (int i = 0; i < 200; ++i) {
        int fd = connectFrom("127.0." + std::to_string(1 + i / 200) + "." + std::to_string(2 + i % 200), server.port());
        ASSERT_GE(fd, 0) << i;
        ::send(fd, "GET /index.html HTTP/1.1\r\nHo", 29, MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    // A new client is answered at once, however many slow ones came before it.
    Answer fresh = get(server.port(), "/index.html");
    EXPECT_EQ(fresh.status, 200);
    std::this_thread::sleep_for(500ms);
    // This counts the slow connections still open after 500 ms: no more than the 118 that fit, and
    // more than 50, so the server shed some rather than all.
    std::size_t held = 0;
    for (int fd : slow)
        held += closedByServer(fd) ? 0 : 1;
    EXPECT_LE(held, 118u) << "connections held";
    EXPECT_GT(held, 50u) << "the oldest were shed, not all";
    // A header trickled a byte at a time is cut once it has taken more than ten seconds.
    int trickle = connectFrom("127.0.9.9", server.port());
    ASSERT_GE(trickle, 0);
    bool cut = false;
    // One byte goes out each second for up to 20 s, and the loop stops once the server has closed
    // the connection.
    for (int second = 0; second < 20 && !cut; ++second) {
        ::send(trickle, "X", 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(1s);
        cut = closedByServer(trickle);
    }
    EXPECT_TRUE(cut) << "a trickled header kept its connection for 20 s";
    for (int fd : slow)
        ::close(fd);
    ::close(trickle);
    EXPECT_EQ(server.stop(), 0) << server.errors();
}

TEST_F(OwnServer, LogToAPipeNobodyReadsNeverHoldsAnAnswer) {
    const fs::path fifo = s_base / "log.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reading end is open but nobody reads: the pipe fills and stays full.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // Standard error to the pipe (through a shell, so the test's own reading of the server's
    // standard error never waits on the pipe).
    ServerProcess server("/bin/sh",
                         {"-c", "exec \"$0\" --listen 127.0.0.1:0 --log - \"$1\" 2>\"$2\"", QELMSERVE_PATH,
                          s_cd.string(), fifo.string()},
                         (s_base / "pipe.err").string());
    ASSERT_NE(server.port(), 0);
    Connection connection(server.port());
    // Long addresses make long lines: the pipe and then the log's queue (1 MiB) fill after a few hundred.
    const std::string target = "/nada-" + std::string(7000, 'a');
    int answered = 0;
    // All 400 requests use the same keep-alive connection, and each answer must come within 10 s
    // though the log cannot be written.
    for (int i = 0; i < 400; ++i) {
        connection.sendBytes("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
        answered += connection.readAnswer(false, 10s).status == 404 ? 1 : 0;
    }
    EXPECT_EQ(answered, 400);
    // Once the pipe is read again the lines come whole, with the count of those dropped meanwhile.
    std::string text;
    char buffer[65536];
    // drain reads until read returns 0, or -1 once nothing is waiting, since the reading end is
    // non-blocking.
    const auto drain = [&] {
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
    };
    drain();
    // The loop waits up to 100 × 50 ms = 5 s for the server to write its notice of dropped lines
    // once the pipe has room.
    for (int i = 0; i < 100 && text.find("log lines were dropped") == std::string::npos; ++i) {
        std::this_thread::sleep_for(50ms);
        drain();
    }
    EXPECT_NE(text.find("log lines were dropped"), std::string::npos);
    std::istringstream lines(text);
    // Every line starts with the access-log prefix or the server's own prefix, so no line was cut
    // in two.
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.rfind("127.0.0.1 - - [", 0) == 0 || line.rfind("qelmserve: ", 0) == 0) << line;
    EXPECT_EQ(server.stop(SIGTERM, 10s), 0);
    ::close(reader);
}

TEST_F(OwnServer, TellsBrowsersToRunOnlyTheViewersScriptsAndKeepsThePageBytes) {
    const fs::path cd = smallCd(s_cd, s_base / "hostil");
    // A script tag is put into the price-table services under 010100, and a picture with onerror
    // in front of the materials under M0101, as another program could write them into the
    // catalogue.
    ASSERT_EQ(executeSql(cd / "dbqelmcd.swd",
                         "UPDATE tabela_precos SET servicos = servicos || '<script>alert(1)</script>' "
                         "WHERE codigo LIKE '010100%';"
                         "UPDATE tabela_materiais SET material = '<img src=x onerror=alert(2)>' || material "
                         "WHERE codigo LIKE 'M0101%';"),
              "");
    auto server = start({"--listen", "127.0.0.1:0"}, "hostile", cd);
    ASSERT_NE(server->port(), 0) << server->errors();
    struct Case {
        std::string target;
        std::string injected;
        std::string injectedScript;
    };
    const std::vector<Case> cases = {
        {"/*010100", "<script>alert(1)</script>", "alert(1)"},
        {"/tm.html?M010100000?n=2", "<img src=x onerror=alert(2)>", "alert(2)"},
        {"/tm.html?busca_codigo=&busca_desc=cimento&selecao=grupo&Submit=buscar", "<img src=x onerror=alert(2)>",
         "alert(2)"},
    };
    // The scripts the viewer writes itself (the search page's), by their SHA-256.
    const std::string ownScript =
        "'sha256-Uo6Ieh6sAdXJvoZH72Al74fZTjYO+4POuVLAWMn01Ts='"; // document.form1.codigo.focus();
    const std::string ownHandler = "'sha256-EaxsmI3WGZwVLx+H1OBMAs9sV23TMmaWPSI7haD7S8o='"; // return valida_cod(this)
    // The injected scripts' hashes must never be listed in the policy, while the viewer's own two
    // must be.
    const std::map<std::string, std::string> injectedHashes = {
        {"alert(1)", "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='"},
        {"alert(2)", "'sha256-4axlHpxgDbFzJObpXPFZgZhULrEGgJiud3OwxN9unHg='"},
    };
    for (const Case& c : cases) {
        Answer answer = get(server->port(), c.target);
        ASSERT_EQ(answer.status, 200) << c.target;
        // The page bytes keep the injected markup; only the policy holds it back.
        EXPECT_NE(answer.body.find(c.injected), std::string::npos) << c.target << ": the page bytes stay as made";
        const std::string policy = answer.header("content-security-policy");
        EXPECT_NE(policy.find("default-src 'self'"), std::string::npos) << policy;
        EXPECT_NE(policy.find("object-src 'none'"), std::string::npos) << policy;
        EXPECT_NE(policy.find(ownScript), std::string::npos) << policy;
        EXPECT_NE(policy.find(ownHandler), std::string::npos) << policy;
        EXPECT_EQ(policy.find(injectedHashes.at(c.injectedScript)), std::string::npos) << policy;
        // 'unsafe-inline' must appear exactly once, 17 characters into "style-src 'self'
        // 'unsafe-inline'", so it covers styles only; find and rfind agreeing means a single
        // occurrence.
        const std::size_t inlineStyles = policy.find("style-src 'self' 'unsafe-inline'");
        ASSERT_NE(inlineStyles, std::string::npos) << policy;
        EXPECT_EQ(policy.find("'unsafe-inline'"), inlineStyles + 17) << "inline code for styles only: " << policy;
        EXPECT_EQ(policy.rfind("'unsafe-inline'"), inlineStyles + 17) << "inline code for styles only: " << policy;
        EXPECT_EQ(policy.find("script-src *"), std::string::npos) << policy;
    }
    // The server's own pages run its script file only.
    Answer shell = get(server->port(), "/");
    // The shell page takes its script from the server's own file.
    EXPECT_NE(shell.header("content-security-policy").find("script-src 'self'"), std::string::npos);
    EXPECT_EQ(server->stop(), 0);
}

TEST_F(OwnServer, EndsAFileCutShortWhileSentAndHidesWhatLinksLeadTo) {
    const fs::path cd = smallCd(s_cd, s_base / "cortado");
    const fs::path big = cd / "grande.bin";
    {
        std::ofstream out(big, std::ios::binary);
        std::string block(1 << 20, 'x');
        // 64 blocks of 1 MiB make a 64 MiB file, too large to be sent in the 300 ms before it is
        // cut.
        for (int i = 0; i < 64; ++i)
            out << block;
    }
    // A dot file with a relative link to it; the hidden file must not be served through the link.
    std::ofstream(cd / ".segredo") << "hidden";
    fs::create_symlink(".segredo", cd / "visivel.txt");
    auto server = start({"--listen", "127.0.0.1:0"}, "cut", cd);
    ASSERT_NE(server->port(), 0) << server->errors();

    EXPECT_EQ(get(server->port(), "/visivel.txt").status, 404) << "a link to a hidden file";

    Connection connection(server->port());
    connection.sendBytes("GET /grande.bin HTTP/1.1\r\nHost: x\r\n\r\n");
    std::this_thread::sleep_for(300ms);
    // The file is cut to 1 MiB while the answer is still being sent. Unless the server closes, the
    // client waits for bytes that never come.
    fs::resize_file(big, 1 << 20);
    const auto cutAt = std::chrono::steady_clock::now();
    EXPECT_TRUE(connection.waitForClose(10s)) << "the connection waits for bytes that never come";
    EXPECT_LT(std::chrono::steady_clock::now() - cutAt, 10s);
    // Less than the full 64 MiB arrived.
    EXPECT_LT(connection.received().size(), std::size_t(64) << 20);
    EXPECT_EQ(server->stop(), 0);
}

TEST_F(QelmserveTest, IgnoresAnIfModifiedSinceStillToCome) {
    // A date still to come is ignored, so the full page comes back.
    Answer future = get(s_port, "/index.html", "If-Modified-Since: Fri, 01 Jan 2100 00:00:00 GMT\r\n");
    EXPECT_EQ(future.status, 200);
    EXPECT_FALSE(future.body.empty());
    const std::string modified = get(s_port, "/index.html").header("last-modified");
    // The page's own Last-Modified, sent back, gives 304.
    Answer current = get(s_port, "/index.html", "If-Modified-Since: " + modified + "\r\n");
    EXPECT_EQ(current.status, 304);
}

} // namespace
} // namespace qelm::server::test
