// qelmview's headless commands from a build tree: a QELM_ROOT prepared with
// qelmcat and regsvr32, the program started with an argument vector.

#include <testsupport/files.h>
#include <testsupport/programrun.h>
#include <testsupport/temproot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Outcome = qelm::testing::ProgramRun;

using qelm::testing::readFile;

// A last line without a newline is kept, and a trailing newline adds no empty line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Each test gets a temporary root holding a sample CD built by qelmcat and a system folder with a
// copy of its catalogue. qelmview runs as a separate process for every command.
class QelmviewE2e : public qelm::testing::TempRoot {
protected:
    void SetUp() override {
        // QELM_BUILD_DIR names the build tree that holds the programs under test.
        const char* build = std::getenv("QELM_BUILD_DIR");
        ASSERT_NE(build, nullptr) << "QELM_BUILD_DIR is not set";
        m_build = build;
        // The test is skipped, not failed, when any of the programs or the support library has not
        // been built.
        for (const char* needed :
             {"viewer/app/qelmview", "tools/qelmcat/qelmcat", "tools/regsvr32/regsvr32", "support/halvik.so"})
            if (!fs::exists(m_build / needed))
                GTEST_SKIP() << needed << " is not built";
        TempRoot::SetUp();
        m_root = root();
        m_cd = m_root / "cd";
        // qelmcat sample writes the sample CD into m_cd. The system folder then gets a copy of its
        // catalogue, and the pages are written to that folder too.
        ASSERT_EQ(run(m_build / "tools/qelmcat/qelmcat", {"sample", m_cd.string()}).exitCode, 0);
        fs::create_directories(m_root / "system");
        fs::copy_file(m_cd / "dbqelmcd.swd", m_root / "system" / "dbqelmcd.swd");
    }

    // Registers the halvik support library silently with regsvr32. Each test calls this first,
    // except where a test checks the message for the unregistered library.
    void registerSupport() {
        ASSERT_EQ(run(m_build / "tools/regsvr32/regsvr32", {"/s", (m_build / "support/halvik.so").string()}).exitCode,
                  0);
    }

    Outcome run(const fs::path& program, const std::vector<std::string>& args) {
        return qelm::testing::runProgram(program.string(), args);
    }

    // Every run names the sample CD with --app-dir, which must be the first word.
    Outcome qelmview(std::vector<std::string> args) {
        args.insert(args.begin(), {"--app-dir", m_cd.string()});
        return run(m_build / "viewer/app/qelmview", args);
    }

    // The path of a file in the system folder, where the pages and the catalogue copy live.
    std::string sys(const char* name) const { return (m_root / "system" / name).string(); }

    fs::path m_build;
    fs::path m_root;
    fs::path m_cd;
};

TEST_F(QelmviewE2e, PageCommandsPrintThePathOfThePageWritten) {
    registerSupport();
    // holds is given as ISO-8859-1 bytes, the encoding of the pages. The sm text is split after
    // \xF3 so the following 'd' is not read as part of the hex escape.
    struct Case {
        std::vector<std::string> args;
        const char* file;
        const char* holds;
    } cases[] = {
        {{"page", "tp", "010100"}, "tp.html", "<b>TABELA DE PRE\xC7OS DO SERVI\xC7O</b>"},
        {{"page", "tm", "M000000000", "0"}, "tm.html", "<b>\xCDNDICE GERAL</b>"},
        {{"page", "tm", "M010000000", "x"}, "tm.html", "width='100%'>\r\n</table></body>"},
        {{"page", "search"}, "sm.html", "<title>Pesquisar</title>"},
        {{"page", "sm", "01", "", ""},
         "sm.html",
         "pelo c\xF3"
         "digo 01[..][..]:"},
        {{"page", "sm", "", "canteiro", ""}, "sm.html", "Resultado da busca por canteiro :"},
        {{"page", "mt", "", "cimento", "grupo"}, "tm.html", "RESULTADO DA PESQUISA"},
    };
    // Each page command prints only its file's path and a newline. The file must hold the expected
    // text and end in CR LF.
    for (const Case& c : cases) {
        Outcome result = qelmview(c.args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, sys(c.file) + "\n");
        std::string page = readFile(sys(c.file));
        EXPECT_NE(page.find(c.holds), std::string::npos) << c.args[1];
        EXPECT_EQ(page.substr(page.size() - 2), "\r\n");
    }
}

TEST_F(QelmviewE2e, NavigatePrintsEachAddressTheHandlersGoTo) {
    registerSupport();
    // Each address leads to the page its handlers build, printed as one line. The home page's
    // frame, the home page itself and a materials search with no words print nothing.
    struct Case {
        std::string url;
        std::string out;
        const char* holds; // in the page navigated to
    } cases[] = {
        {"file://" + sys("tm.html") + "?M010000000?n=1", sys("tm.html") + "\n", "?M010100000?n=2'>"},
        {"file:///x/sm.html?codigo=0101&botao_buscar=buscar", sys("sm.html") + "\n", "010100 - "},
        {"file:///x/tm.html?busca_codigo=&busca_desc=cimento&selecao=preco&Submit=buscar", sys("tm.html") + "\n",
         "RESULTADO DA PESQUISA"},
        {"file:///x/*010101", sys("tp.html") + "\n", "<b>010101</b>"},
        {"file:///x/sm.html#010100", sys("tm.html") + "\n", "        <b>M000000000</b>"},
        {"file:///x/UntitledFrame-3", "", nullptr},
        {"file:///x/index.html", "", nullptr},
        {"file:///x/tm.html?busca_codigo=&busca_desc=&selecao=preco&Submit=buscar", "", nullptr},
    };
    for (const Case& c : cases) {
        Outcome result = qelmview({"navigate", c.url});
        EXPECT_EQ(result.exitCode, 0) << c.url << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << c.url;
        if (c.holds) {
            // The printed line without its newline is the path of the page to read.
            std::string page = readFile(result.out.substr(0, result.out.size() - 1));
            EXPECT_NE(page.find(c.holds), std::string::npos) << c.url;
        }
    }
}

TEST_F(QelmviewE2e, TreeAndClick) {
    registerSupport();
    Outcome tree = qelmview({"tree"});
    ASSERT_EQ(tree.exitCode, 0) << tree.err;
    std::vector<std::string> nodes = lines(tree.out);
    ASSERT_GT(nodes.size(), 4u);
    // The first node has an empty parent key, key vol1, images 1 and 1, an empty tag, and is
    // expanded.
    EXPECT_EQ(nodes[0], "\tvol1\tManual de Procedimentos\t1\t1\t\t+");
    std::string priceKey;
    for (const std::string& node : nodes) {
        // Every line has exactly six tabs, so seven fields even where some are empty.
        EXPECT_EQ(std::count(node.begin(), node.end(), '\t'), 6) << node;
        if (node.find("\tTabela de Preço do Serviço\t") != std::string::npos && priceKey.empty())
            priceKey = node.substr(node.find('\t') + 1, node.find('\t', node.find('\t') + 1) - node.find('\t') - 1);
    }
    ASSERT_FALSE(priceKey.empty());

    Outcome click = qelmview({"click", priceKey});
    EXPECT_EQ(click.exitCode, 0) << click.err;
    EXPECT_EQ(click.out, sys("tp.html") + "\n");

    // Clicking the root opens nothing and prints nothing.
    Outcome root = qelmview({"click", "vol1"});
    EXPECT_EQ(root.exitCode, 0);
    EXPECT_EQ(root.out, "");

    // A document node opens its PDF below the CD's arvore folder.
    Outcome document = qelmview({"click", "CMMP0101"});
    EXPECT_EQ(document.out, (m_cd / "arvore/MP/MP0100/cmmp0101.pdf").string() + "\n");

    // An unknown key fails with a message that names it.
    Outcome missing = qelmview({"click", "nosuchkey"});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.err.find("nosuchkey"), std::string::npos);
}

TEST_F(QelmviewE2e, FailuresAreClearMessagesAndNoPageIsLeft) {
    // Before registration, the message names halvik.clsdbole.
    Outcome unregistered = qelmview({"page", "tp", "010100"});
    EXPECT_NE(unregistered.exitCode, 0);
    EXPECT_NE(unregistered.err.find("halvik.clsdbole"), std::string::npos) << unregistered.err;

    registerSupport();
    // With the catalogue moved away, the message names the missing file. The file is kept aside
    // and restored below.
    fs::rename(sys("dbqelmcd.swd"), sys("saved.swd"));
    Outcome missing = qelmview({"page", "tp", "010100"});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.err.find("dbqelmcd.swd"), std::string::npos) << missing.err;

    // A file that is not a catalogue fails with the engine's error 3343, and no page file is left
    // behind.
    std::ofstream(sys("dbqelmcd.swd")) << "not a catalogue";
    Outcome damaged = qelmview({"page", "tm", "M000000000", "0"});
    EXPECT_NE(damaged.exitCode, 0);
    EXPECT_NE(damaged.err.find("error 3343"), std::string::npos) << damaged.err;
    EXPECT_FALSE(fs::exists(sys("tp.html")));
    EXPECT_FALSE(fs::exists(sys("tm.html")));
    fs::rename(sys("saved.swd"), sys("dbqelmcd.swd"));

    // Command-line mistakes exit with 2, name the synopsis or the fault on standard error, and
    // print nothing on standard output.
    struct Usage {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } usages[] = {
        {{"page", "tm", "M01"}, 2, "page tm CODE LEVEL"},
        {{"page", "xx"}, 2, "unknown page"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"navigate"}, 2, "navigate URL"},
    };
    for (const Usage& u : usages) {
        Outcome result = qelmview(u.args);
        EXPECT_EQ(result.exitCode, u.exitCode) << result.err;
        EXPECT_NE(result.err.find(u.says), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

// The search inside the documents on the sample CD: without its index the page says
// the search is not available; once `qelmcat index` has run, a word of the
// documents' bodies lists them at their pages, and hostile words still give a page.
TEST_F(QelmviewE2e, PageBuscaSearchesTheTextOfTheSampleDocuments) {
    registerSupport();
    Outcome before = qelmview({"page", "busca", "fiscalizacao"});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    EXPECT_EQ(before.out, sys("busca.html") + "\n");
    EXPECT_NE(readFile(sys("busca.html")).find("n\xE3o est\xE1 dispon\xEDvel neste CD"), std::string::npos);

    // qelmcat index works on the CD's catalogue, so the indexed file is copied over the system
    // folder's copy that the viewer reads.
    ASSERT_EQ(run(m_build / "tools/qelmcat/qelmcat", {"index", m_cd.string()}).exitCode, 0);
    fs::copy_file(m_cd / "dbqelmcd.swd", m_root / "system" / "dbqelmcd.swd", fs::copy_options::overwrite_existing);
    Outcome found = qelmview({"page", "busca", "fiscalizacao"});
    ASSERT_EQ(found.exitCode, 0) << found.err;
    const std::string page = readFile(sys("busca.html"));
    EXPECT_NE(page.find(" encontrado"), std::string::npos) << page.substr(0, 2000);
    // The plain query word finds the accented word, which the page marks in ISO-8859-1 bytes.
    EXPECT_NE(page.find("<b class='achado'>fiscaliza\xE7\xE3o</b>"), std::string::npos) << page.substr(0, 2000);
    // Each hit opens its document below the CD's arvore folder, a PDF at its page.
    const std::string link = "href='" + (m_cd / "arvore").string() + "/";
    EXPECT_NE(page.find(link), std::string::npos);
    EXPECT_NE(page.find(".pdf#page="), std::string::npos);
    // The first newline must come right after a carriage return.
    EXPECT_EQ(page.find("\n"), page.find("\r\n") + 1) << "lines end in CR LF";

    // Quotes, a wildcard, search operators, a very long word and an SQL fragment must each still
    // give a page and exit 0.
    for (const std::string& hostile : {std::string("\""), std::string("*"), std::string("NEAR(a b) OR ^c:d -e +f"),
                                       std::string(10000, 'x'), std::string("'); DROP TABLE arquivos; --")}) {
        Outcome result = qelmview({"page", "busca", hostile});
        EXPECT_EQ(result.exitCode, 0) << hostile.substr(0, 40) << ": " << result.err;
        EXPECT_EQ(result.out, sys("busca.html") + "\n");
    }
    // busca without its query is a usage error.
    Outcome usage = qelmview({"page", "busca"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("page busca QUERY"), std::string::npos);
}

} // namespace
