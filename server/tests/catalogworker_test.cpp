// A page thread's work on the sample catalogue: every route of the viewer
// gives, in memory, the bytes the viewer writes into its page file, with the
// server's own paths in the links; the catalogue and the folders stay as they
// were; two threads never see each other's page.

#include "desktoppages.h"

#include <testsupport/files.h>

#include <server/catalogworker.h>

#include <qelmcat/samplebuilder.h>
#include <viewer/catalog.h>
#include <viewer/navigationhandlers.h>
#include <viewer/navigator.h>
#include <viewer/treeclick.h>
#include <viewer/viewercore.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qelm::server {
namespace {

namespace fs = std::filesystem;
using test::snapshot;

// The viewer as it runs on the desktop: pages written into a system folder of files.
class FileSupport final : public viewer::SupportFunctions {
public:
    // Stands in for the desktop viewer's system folder, where the viewer writes its page files.
    explicit FileSupport(std::string folder) : m_folder(std::move(folder)) {}
    std::string GetWindowsSysDir() override { return m_folder; }
    // Keeps what follows the last '/'. A path without one is returned whole, since npos + 1 wraps
    // to 0.
    std::string StripPathFile(const std::string& path) override { return path.substr(path.rfind('/') + 1); }

private:
    std::string m_folder;
};

// Records only the last address the viewer navigated to, so the test can read the page file it
// names. Back and forward do nothing.
class LastAddress final : public viewer::Navigator {
public:
    std::string address;
    void Navigate(const std::string& url) override { address = url; }
    void GoBack() override {}
    void GoForward() override {}
};

class CatalogWorkerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "catalogworker-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        s_base = pattern;
        fs::create_directories(s_base / "cd");
        fs::create_directories(s_base / "system");
        // The sample goes under cd, while system receives the pages the desktop viewer writes.
        qelmcat::buildSample(s_base / "cd", 1);
        // Read-only, as on a disc: opening or reading must not need to write.
        fs::permissions(s_base / "cd" / viewer::kCatalogFile, fs::perms::owner_read | fs::perms::group_read);
        // With the folder set to read and execute for its owner, nothing can be created in it.
        // TearDownTestSuite must give back full rights before remove_all can delete it.
        fs::permissions(s_base / "cd", fs::perms::owner_read | fs::perms::owner_exec);
    }
    static void TearDownTestSuite() {
        fs::permissions(s_base / "cd", fs::perms::owner_all);
        fs::remove_all(s_base);
    }

    void SetUp() override {
        // The CD folder's contents are recorded before each test and compared after it.
        m_before = snapshot(s_base / "cd");
        m_worker = std::make_unique<CatalogWorker>(s_base / "cd" / viewer::kCatalogFile);
        m_desktop =
            std::make_unique<viewer::ViewerCore>(viewer::Catalog::openReadOnly(catalogFile()), m_support, cdPath());
    }
    void TearDown() override {
        // Both viewers are released before the CD folder is compared with its earlier state.
        m_worker.reset();
        m_desktop.reset();
        EXPECT_EQ(snapshot(s_base / "cd"), m_before) << "the CD folder is only read";
        // The page files the desktop viewer wrote are removed, so each test starts with an empty
        // system folder, as WritesNoPageFile expects.
        for (const char* page : {"tp.html", "tm.html", "sm.html"})
            fs::remove(s_base / "system" / page);
    }

    static std::string catalogFile() { return (s_base / "cd" / viewer::kCatalogFile).string(); }
    // The trailing '/' lets these paths be joined directly with file names and compared as
    // prefixes.
    static std::string cdPath() { return (s_base / "cd").string() + "/"; }
    static std::string systemPath() { return (s_base / "system").string() + "/"; }

    // The desktop viewer's page file for an address, with the server's paths in place of its folders.
    std::string desktopPage(const std::string& address) {
        LastAddress browser;
        viewer::NavigationHandlers handlers(*m_desktop, browser, m_support);
        // BeforeNavigate2 handles most addresses. Only when it navigates nowhere is
        // NavigateComplete2 tried. The page file then read is given the server's paths by
        // asServed.
        handlers.BeforeNavigate2(address);
        if (browser.address.empty())
            handlers.NavigateComplete2(address);
        EXPECT_FALSE(browser.address.empty()) << address;
        return asServed(qelm::testing::readFile(browser.address));
    }
    static std::string asServed(const std::string& page) { return test::asServed(page, systemPath(), cdPath()); }

    static fs::path s_base;
    FileSupport m_support{systemPath()};
    std::unique_ptr<CatalogWorker> m_worker;
    std::unique_ptr<viewer::ViewerCore> m_desktop;
    std::vector<std::string> m_before;
};

fs::path CatalogWorkerTest::s_base;

TEST_F(CatalogWorkerTest, GivesTheViewersPageForEveryAddressOfTheGeneratedPages) {
    // The addresses cover tree pages, each level of the materials, searches by code and by words,
    // Windows-1252 escapes, a fragment, hostile form values and a 7000-character value.
    const std::vector<std::string> addresses = {
        "/*010100",
        "/*010101",
        "/tm.html?M000000000?n=0",
        "/tm.html?M010000000?n=1",
        "/tm.html?M010100000?n=2",
        "/tm.html?M010101000?n=3",
        "/sm.html?codigo=01&botao_buscar=buscar",
        "/sm.html?codigo=0101&botao_buscar=buscar",
        "/sm.html?desc_servico=canteiro&botao_buscar2=buscar",
        "/sm.html?desc_servico=funda%E7%F5es&botao_buscar2=buscar",
        "/tm.html?busca_codigo=&busca_desc=cimento&selecao=preco&Submit=buscar",
        "/tm.html?busca_codigo=&busca_desc=cimento&selecao=grupo&Submit=buscar",
        "/tm.html?busca_codigo=M01&busca_desc=&selecao=preco&Submit=buscar",
        "/sm.html#0101",
        // quotes and statement text in form values find nothing and change nothing
        "/sm.html?codigo=%27%3B+DROP+TABLE+arquivos%3B--&botao_buscar=buscar",
        "/tm.html?busca_codigo=%27+OR+%271%27%3D%271&busca_desc=%22%3Cscript%3E&selecao=preco&Submit=buscar",
        "/sm.html?desc_servico=" + std::string(7000, 'x') + "&botao_buscar2=buscar",
    };
    for (const std::string& address : addresses) {
        CatalogAnswer answer = m_worker->navigate(address);
        ASSERT_EQ(answer.kind, CatalogAnswer::Kind::Page) << address << ": " << answer.error;
        EXPECT_EQ(answer.page, desktopPage(address)) << address;
        // Every page must end with CRLF, as the viewer's page files do.
        EXPECT_EQ(answer.page.substr(answer.page.size() - 2), "\r\n");
    }
}

TEST_F(CatalogWorkerTest, FindsNothingForStatementsAndQuotes) {
    CatalogAnswer materials = m_worker->navigate(
        "/tm.html?busca_codigo=%27+OR+%271%27%3D%271&busca_desc=x%27+OR+1%3D1--&selecao=preco&Submit=buscar");
    ASSERT_EQ(materials.kind, CatalogAnswer::Kind::Page);
    // The expected message is written with single-byte escapes, matching the encoding of the
    // pages.
    EXPECT_NE(materials.page.find("N\xe3o h\xe1 itens cadastrados."), std::string::npos);
    CatalogAnswer service = m_worker->navigate("/sm.html?desc_servico=%27+OR+%271%27%3D%271&botao_buscar2=buscar");
    ASSERT_EQ(service.kind, CatalogAnswer::Kind::Page);
    // A page that lists no subgroup contains no img elements.
    EXPECT_EQ(service.page.find("<img"), std::string::npos) << "no subgroup is listed";
}

TEST_F(CatalogWorkerTest, ClicksTheTreeAsTheViewerDoes) {
    std::vector<viewer::TreeNode> nodes = m_worker->treeMenu();
    ASSERT_GT(nodes.size(), 100u);
    // The desktop tree's document paths start with the CD folder, the server's with "/".
    std::vector<viewer::TreeNode> desktop = m_desktop->initTreeMenu();
    // Desktop tags that begin with the CD folder are given a leading "/" instead, so both trees
    // can be compared as equal.
    for (viewer::TreeNode& node : desktop)
        if (node.tag.rfind(cdPath(), 0) == 0)
            node.tag = "/" + node.tag.substr(cdPath().size());
    EXPECT_EQ(nodes, desktop);

    int pages = 0, documents = 0, folders = 0;
    for (const viewer::TreeNode& node : nodes) {
        // Empty tags are folders and give Nothing. Tags starting with '*' or '#' give a page equal
        // to the desktop viewer's click. Any other tag is a document whose file must exist on the
        // CD.
        CatalogAnswer answer = m_worker->click(node.tag);
        if (node.tag.empty()) {
            EXPECT_EQ(answer.kind, CatalogAnswer::Kind::Nothing) << node.key;
            ++folders;
        } else if (node.tag[0] == '*' || node.tag[0] == '#') {
            ASSERT_EQ(answer.kind, CatalogAnswer::Kind::Page) << node.key;
            LastAddress browser;
            viewer::nodeClick(node.tag, *m_desktop, browser);
            EXPECT_EQ(answer.page, asServed(qelm::testing::readFile(browser.address))) << node.key;
            ++pages;
        } else {
            EXPECT_EQ(answer.kind, CatalogAnswer::Kind::Document) << node.key;
            EXPECT_EQ(answer.address, node.tag);
            EXPECT_TRUE(fs::is_regular_file(s_base / "cd" / node.tag.substr(1))) << node.tag;
            ++documents;
        }
    }
    // Each kind of node must occur at least once, so that no branch of the loop goes untested.
    EXPECT_GT(pages, 0);
    EXPECT_GT(documents, 0);
    EXPECT_GT(folders, 0);
}

TEST_F(CatalogWorkerTest, GivesTheSearchPageAndTheMaterialsIndex) {
    CatalogAnswer search = m_worker->searchPage();
    ASSERT_EQ(search.kind, CatalogAnswer::Kind::Page);
    EXPECT_EQ(search.address, "/sm.html");
    EXPECT_EQ(search.page, asServed(qelm::testing::readFile(m_desktop->CreateSearchPage())));
    CatalogAnswer index = m_worker->materialsIndex();
    ASSERT_EQ(index.kind, CatalogAnswer::Kind::Page);
    EXPECT_EQ(index.page, desktopPage("/tm.html?M000000000?n=0"));
    EXPECT_NE(index.page.find("href='/tm.html?M010000000?n=1'"), std::string::npos);
}

TEST_F(CatalogWorkerTest, LeavesAddressesWithoutCodesAlone) {
    for (const char* address : {"/index.html", "/arvore/01/010100/et010101.pdf", "/*010100/UntitledFrame-3"})
        EXPECT_EQ(m_worker->navigate(address).kind, CatalogAnswer::Kind::Nothing) << address;
}

TEST_F(CatalogWorkerTest, KeepsEachThreadsPagesApart) {
    // Every thread asks for pages of its own, over and over, at the same time as the others.
    const std::vector<std::string> codes = {"010100", "010300", "020100", "030200", "040100", "050100"};
    std::vector<std::string> expected;
    // The expected pages are built one after another on the fixture's worker before any thread
    // starts.
    for (const std::string& code : codes)
        expected.push_back(m_worker->navigate("/*" + code).page);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (std::size_t t = 0; t < codes.size(); ++t)
        threads.emplace_back([&, t] {
            // Each thread opens its own CatalogWorker and asks for its own code 30 times, counting
            // every page that differs from the expected one.
            CatalogWorker worker(s_base / "cd" / viewer::kCatalogFile);
            for (int round = 0; round < 30; ++round)
                if (worker.navigate("/*" + codes[t]).page != expected[t])
                    ++mismatches;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
    // The pages must all differ from the first, so that a thread handed another thread's page
    // would be counted as a mismatch.
    for (std::size_t i = 1; i < expected.size(); ++i)
        EXPECT_NE(expected[i], expected[0]);
}

TEST_F(CatalogWorkerTest, WritesNoPageFile) {
    // Pages already at the filesystem root are noted first, so their absence is checked only when
    // none existed before the test.
    const bool rootPagesBefore = fs::exists("/tm.html") || fs::exists("/tp.html") || fs::exists("/sm.html");
    m_worker->navigate("/*010100");
    m_worker->navigate("/tm.html?M010000000?n=1");
    m_worker->navigate("/sm.html?codigo=01&botao_buscar=buscar");
    m_worker->searchPage();
    // The system folder stays empty only because TearDown removes the desktop viewer's pages after
    // every test.
    EXPECT_TRUE(fs::is_empty(s_base / "system")) << "the desktop viewer's page folder is left alone";
    if (!rootPagesBefore) {
        EXPECT_FALSE(fs::exists("/tm.html") || fs::exists("/tp.html") || fs::exists("/sm.html"))
            << "the pages' folder of the server's addresses is never a folder of files";
    }
}

TEST(CatalogWorkerOpen, RefusesAMissingCatalogue) {
    // Constructing a worker over a catalogue that does not exist must throw.
    EXPECT_ANY_THROW(CatalogWorker(fs::temp_directory_path() / "no-such-folder" / viewer::kCatalogFile));
}

} // namespace
} // namespace qelm::server
