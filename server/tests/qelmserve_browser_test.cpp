// The catalogue in a real browser (Debian's chromium, headless): the tree
// beside the home page, a folder opened, a price table, a materials link, the
// search form and the materials form, back, a PDF; the same without scripts;
// the phone layout; catalogue text that looks like script never runs.
// Screenshots at 1280x800 and 360x740 are written to the
// build folder.

#include "devtools.h"
#include "serverprocess.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QString>

#include <gtest/gtest.h>
#include <testsupport/missingtool.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace qelm::server::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Script pieces: the frame's document, and entries of the tree by their text.
const QString kFrame = "document.querySelector('iframe.pagina')";
// Drives a headless Chromium through its DevTools commands against a qelmserve process started for
// each test. The helpers here build JavaScript expressions as strings: the frame's document, a
// tree folder by its summary text, a tree link by its text and folder, and page text or title
// tests. Each test sets the viewport, navigates, clicks the element an expression finds and waits
// until another expression holds. Screenshots are checked for the viewport's pixel size.
// Expressions chain with "&&", so they yield a falsy value instead of throwing while the frame has
// no document yet.
const QString kPage = kFrame + ".contentDocument";

// Finds the summary whose trimmed text equals the given text. The text goes inside a single-quoted
// script string unescaped, so it must hold no single quote. The expression is undefined when no
// folder matches.
QString treeFolder(const QString& text) {
    return "[...document.querySelectorAll('.arvore summary')].find(s => s.textContent.trim() === '" + text + "')";
}
// A tree link is matched by its own text and by the summary of the nearest enclosing folder. This
// tells apart entries such as "Tabela de Preço do Serviço" that repeat in every subgroup.
QString treeEntry(const QString& folderText, const QString& text) {
    return "[...document.querySelectorAll('.arvore a.no')].find(a => a.textContent.trim() === '" + text +
           "' && a.closest('details').querySelector('summary').textContent.trim() === '" + folderText + "')";
}
QString pageHas(const QString& text) {
    // Falsy until the frame has a document with a body, so it can be polled from the moment of
    // navigation.
    return kPage + " && " + kPage + ".body && " + kPage + ".body.textContent.includes('" + text + "')";
}
// The title is known as soon as the head is read; the page counts as shown once
// its whole document is (a loaded machine may pause between the two).
QString pageTitleIs(const QString& title) {
    // Requiring readyState "complete" as well as the title keeps a test from acting on a frame
    // that has read its head but not its body.
    return kPage + " && " + kPage + ".readyState === 'complete' && " + kPage + ".title === '" + title + "'";
}

class BrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QCoreApplication keeps references to argc and argv for its whole life, so they are
        // static rather than locals of this function.
        static int argc = 1;
        static char name[] = "qelmserve_browser_test";
        static char* argv[] = {name, nullptr};
        s_application = std::make_unique<QCoreApplication>(argc, argv);
    }
    static void TearDownTestSuite() { s_application.reset(); }

    // The server is started before the browser, so m_address is set before any navigation. The
    // browser's profile and standard error go under the test's temporary folder.
    void SetUp() override {
        if (!fs::exists(CHROMIUM_PATH))
            QELM_MISSING_TOOL("chromium", "chromium");
        ASSERT_TRUE(fs::exists(fs::path(QELM_CD_DIR) / "dbqelmcd.swd")) << "build the cd target first";
        std::string pattern = (fs::temp_directory_path() / "qelmserve-browser-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_base = pattern;
        fs::create_directories(SCREENSHOT_DIR);
        startServer(QELM_CD_DIR);
        m_browser = std::make_unique<Chromium>(CHROMIUM_PATH, (m_base / "profile").string(),
                                               (m_base / "chromium.err").string());
        ASSERT_TRUE(m_browser->started()) << m_browser->error();
        ASSERT_TRUE(m_browser->openTab()) << m_browser->error();
    }
    // The browser is destroyed before the server is stopped. The folder is removed only if SetUp
    // got as far as naming it.
    void TearDown() override {
        m_browser.reset();
        if (m_server) {
            EXPECT_EQ(m_server->stop(), 0);
        }
        m_server.reset();
        if (!m_base.empty())
            fs::remove_all(m_base);
    }

    Chromium& browser() { return *m_browser; }

    // Can be called again within a test to serve another CD folder. The running server is stopped
    // first, the same error file is reused, and m_address follows the new port.
    void startServer(const std::string& cdFolder) {
        if (m_server) {
            EXPECT_EQ(m_server->stop(), 0);
        }
        m_server = std::make_unique<ServerProcess>(
            QELMSERVE_PATH, std::vector<std::string>{"--listen", "127.0.0.1:0", "--per-ip", "32", cdFolder},
            (m_base / "server.err").string());
        ASSERT_NE(m_server->port(), 0) << m_server->errors();
        m_address = "http://127.0.0.1:" + QString::number(m_server->port());
    }

    void size(int width, int height, bool phone) {
        // An empty reply from a DevTools command means it failed, and error() says why.
        ASSERT_FALSE(browser()
                         .command("Emulation.setDeviceMetricsOverride",
                                  {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", phone}})
                         .isEmpty())
            << browser().error();
    }
    void open(const QString& path) {
        ASSERT_FALSE(browser().command("Page.navigate", {{"url", m_address + path}}).isEmpty()) << browser().error();
        // open is done only when the top page is loaded and the frame shows the home page under
        // its title.
        ASSERT_TRUE(browser().waitUntil("document.readyState === 'complete' && " + pageTitleIs(m_homeTitle)))
            << browser().error();
    }
    // With deviceScaleFactor 1, the saved image must be exactly the emulated width and height in
    // pixels.
    void shoot(const char* name, int width, int height) {
        const std::string file = std::string(SCREENSHOT_DIR) + "/" + name;
        ASSERT_TRUE(browser().screenshot(file)) << browser().error();
        QImage image(QString::fromStdString(file));
        EXPECT_EQ(image.width(), width) << file;
        EXPECT_EQ(image.height(), height) << file;
        std::cout << "screenshot: " << file << std::endl;
    }
    // Whether a PDF came back for the address.
    bool pdfArrived(const QString& path) {
        // Scans the DevTools events recorded so far. A 206 counts as well as a 200, since a PDF
        // viewer may fetch the file in ranges.
        for (const QJsonObject& event : browser().events()) {
            if (event.value("method").toString() != "Network.responseReceived")
                continue;
            QJsonObject response = event.value("params").toObject().value("response").toObject();
            if (response.value("url").toString().endsWith(path) &&
                response.value("mimeType").toString() == "application/pdf" &&
                (response.value("status").toInt() == 200 || response.value("status").toInt() == 206))
                return true;
        }
        return false;
    }

    static std::unique_ptr<QCoreApplication> s_application;
    // The title the frame's home page carries. open waits for it.
    const QString m_homeTitle = "Talvora – Catálogo Técnico de Engenharia";
    fs::path m_base;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<Chromium> m_browser;
    QString m_address;
};

std::unique_ptr<QCoreApplication> BrowserTest::s_application;

TEST_F(BrowserTest, ClicksThroughEveryPageKind) {
    size(1280, 800, false);
    open("/");
    Chromium& b = browser();
    // The initial tree already holds more than 50 folders.
    EXPECT_TRUE(b.evaluate("document.querySelectorAll('.arvore details').length > 50").toBool());

    // A folder of the tree, and a subgroup inside it.
    ASSERT_TRUE(b.click(treeFolder("01 - Serviços Preliminares"))) << b.error();
    // The summary's parent is its details element, whose open property turns true once the click
    // has opened the folder.
    ASSERT_TRUE(b.waitUntil(treeFolder("01 - Serviços Preliminares") + ".parentElement.open")) << b.error();
    ASSERT_TRUE(b.click(treeFolder("010100 - Instalação do Canteiro de Obras"))) << b.error();
    ASSERT_TRUE(b.waitUntil(treeFolder("010100 - Instalação do Canteiro de Obras") + ".parentElement.open"));

    // Its price table.
    ASSERT_TRUE(b.click(treeEntry("010100 - Instalação do Canteiro de Obras", "Tabela de Preço do Serviço")));
    ASSERT_TRUE(b.waitUntil(pageTitleIs("Tabela de Preços do Serviço") + " && " + pageHas("010101"))) << b.error();
    EXPECT_TRUE(b.evaluate(pageHas("Barracão de obra")).toBool());
    // Its print link prints the page in the frame, not the tree around it.
    b.evaluate(kFrame + ".contentWindow.print = function () { window.top.printedFrame = true; }");
    ASSERT_TRUE(b.click("[..." + kPage + ".querySelectorAll('a')].find(a => a.textContent.includes('IMPRIMIR'))"));
    EXPECT_TRUE(b.waitUntil("window.printedFrame === true")) << b.error();
    shoot("qelmserve-1280x800.png", 1280, 800);

    // The materials table of another subgroup, and a link of it.
    ASSERT_TRUE(b.click(treeFolder("010400 - Demolições")));
    ASSERT_TRUE(b.click(treeEntry("010400 - Demolições", "Tabela de Material")));
    ASSERT_TRUE(b.waitUntil(pageTitleIs("Tabela de Materiais") + " && " + pageHas("ÍNDICE GERAL"))) << b.error();
    // Index 1 is the second link of class claro, which leads to the "?n=1" level.
    ASSERT_TRUE(b.click("[..." + kPage + ".querySelectorAll('a.claro')][1]"));
    ASSERT_TRUE(b.waitUntil(kFrame + ".contentWindow.location.search.endsWith('?n=1') && " + pageHas("Descrição")))
        << b.error();
    // Kept so the third step back can be checked against it.
    const QString level1 = b.evaluate(kFrame + ".contentWindow.location.search").toString();

    // The materials form.
    ASSERT_TRUE(b.click(kPage + ".querySelector(\"input[name='busca_desc']\")"));
    // type sends keys to whatever has focus, hence the click on the field first.
    ASSERT_TRUE(b.type("cimento"));
    ASSERT_TRUE(b.click(kPage + ".querySelector(\"input[name='Submit']\")"));
    // "imento" matches the result whether it reads "Cimento" or "cimento".
    ASSERT_TRUE(b.waitUntil(pageHas("RESULTADO DA PESQUISA") + " && " + pageHas("imento"))) << b.error();
    EXPECT_TRUE(b.evaluate(kFrame + ".contentWindow.location.search.includes('busca_desc=cimento')").toBool());

    // The search page of the command bar, and its form by code.
    ASSERT_TRUE(b.click("document.querySelector(\"[data-comando='pesquisar']\")"));
    ASSERT_TRUE(b.waitUntil(pageTitleIs("Pesquisar"))) << b.error();
    ASSERT_TRUE(b.click(kPage + ".querySelector(\"input[name='codigo']\")"));
    ASSERT_TRUE(b.type("0101"));
    ASSERT_TRUE(b.click(kPage + ".querySelector(\"input[name='botao_buscar']\")"));
    // The "[..]" is part of the text the results page prints after the code.
    ASSERT_TRUE(b.waitUntil(pageHas("Resultado da busca pelo código 0101[..]:"))) << b.error();

    // Back through the history with the command bar: the search page, then the materials search.
    ASSERT_TRUE(b.click("document.querySelector(\"[data-comando='voltar']\")"));
    ASSERT_TRUE(b.waitUntil(pageTitleIs("Pesquisar"))) << b.error();
    ASSERT_TRUE(b.click("document.querySelector(\"[data-comando='voltar']\")"));
    ASSERT_TRUE(b.waitUntil(pageHas("RESULTADO DA PESQUISA"))) << b.error();
    ASSERT_TRUE(b.click("document.querySelector(\"[data-comando='voltar']\")"));
    ASSERT_TRUE(b.waitUntil(kFrame + ".contentWindow.location.search === '" + level1 + "'")) << b.error();
    ASSERT_TRUE(b.click("document.querySelector(\"[data-comando='avancar']\")"));
    ASSERT_TRUE(b.waitUntil(pageHas("RESULTADO DA PESQUISA"))) << b.error();

    // The search by words, and its materials link ("#" and a code), which the viewer catches in its browser.
    ASSERT_TRUE(b.click("document.querySelector(\"[data-comando='pesquisar']\")"));
    ASSERT_TRUE(b.waitUntil(pageTitleIs("Pesquisar"))) << b.error();
    ASSERT_TRUE(b.click(kPage + ".querySelector(\"input[name='desc_servico']\")"));
    ASSERT_TRUE(b.type("Demolições"));
    ASSERT_TRUE(b.click(kPage + ".querySelector(\"input[name='botao_buscar2']\")"));
    ASSERT_TRUE(b.waitUntil(pageHas("Resultado da busca por Demolições :"))) << b.error();
    // The materials hit is the one whose href starts with "#".
    ASSERT_TRUE(b.click("[..." + kPage + ".querySelectorAll('a.busca')].find(a => a.getAttribute('href')[0] === '#')"));
    ASSERT_TRUE(b.waitUntil(pageTitleIs("Tabela de Materiais") + " && " + pageHas("ÍNDICE GERAL"))) << b.error();

    // A PDF document from the tree.
    ASSERT_TRUE(b.click(treeEntry("010100 - Instalação do Canteiro de Obras",
                                  "Especificação Técnica – Instalação do Canteiro de Obras")));
    ASSERT_TRUE(b.waitUntil(kFrame + ".contentWindow.location.pathname === '/arvore/01/010100/et010101.pdf'"))
        << b.error();
    EXPECT_TRUE(b.waitUntil("true", 1s));
    // Waiting 100 ms on an expression that is never true serves as a pause. With 50 rounds the
    // response has about 5 seconds to show up among the events.
    for (int i = 0; i < 50 && !pdfArrived("/arvore/01/010100/et010101.pdf"); ++i)
        b.waitUntil("false", 100ms);
    EXPECT_TRUE(pdfArrived("/arvore/01/010100/et010101.pdf"));
}

TEST_F(BrowserTest, WorksWithoutScripts) {
    // With scripts off, every check below uses the browser's built-in behaviour: details elements,
    // links and forms.
    ASSERT_FALSE(browser().command("Emulation.setScriptExecutionDisabled", {{"value", true}}).isEmpty());
    size(1280, 800, false);
    open("/");
    Chromium& b = browser();
    // Back and forward need the script; the browser's own buttons stand in for them.
    EXPECT_EQ(b.evaluate("getComputedStyle(document.querySelector(\"[data-comando='voltar']\")).display").toString(),
              "none");
    ASSERT_TRUE(b.click(treeFolder("02 - Movimento de Terra")));
    ASSERT_TRUE(b.waitUntil(treeFolder("02 - Movimento de Terra") + ".parentElement.open")) << b.error();
    ASSERT_TRUE(b.click(treeFolder("020100 - Escavações Manuais")));
    ASSERT_TRUE(b.click(treeEntry("020100 - Escavações Manuais", "Tabela de Preço do Serviço")));
    ASSERT_TRUE(b.waitUntil(pageTitleIs("Tabela de Preços do Serviço") + " && " + pageHas("020101"))) << b.error();
    ASSERT_TRUE(b.click("document.querySelector(\"[data-comando='pesquisar']\")"));
    ASSERT_TRUE(b.waitUntil(pageTitleIs("Pesquisar"))) << b.error();
    ASSERT_TRUE(b.click(kPage + ".querySelector(\"input[name='codigo']\")"));
    ASSERT_TRUE(b.type("02"));
    ASSERT_TRUE(b.click(kPage + ".querySelector(\"input[name='botao_buscar']\")"));
    ASSERT_TRUE(b.waitUntil(pageHas("Resultado da busca pelo código 02[..][..]:"))) << b.error();
    // A price link of the results.
    ASSERT_TRUE(b.click("[..." + kPage + ".querySelectorAll('a.busca')].find(a => a.getAttribute('href')[0] === '*')"));
    ASSERT_TRUE(b.waitUntil(pageTitleIs("Tabela de Preços do Serviço"))) << b.error();
}

TEST_F(BrowserTest, FoldsTheTreeAboveThePageOnAPhone) {
    // A 360x740 viewport with the mobile flag set.
    size(360, 740, true);
    open("/");
    Chromium& b = browser();
    // scrollWidth no wider than the viewport means nothing forces sideways scrolling.
    EXPECT_LE(b.evaluate("document.documentElement.scrollWidth").toInt(), 360) << "nothing sticks out sideways";
    EXPECT_EQ(b.evaluate("getComputedStyle(document.querySelector('.arvore')).display").toString(), "none");
    // With the tree hidden, the frame takes almost the whole 360-pixel width, with 340 as the
    // floor.
    EXPECT_GE(b.evaluate(kFrame + ".getBoundingClientRect().width").toDouble(), 340);
    shoot("qelmserve-360x740.png", 360, 740);

    ASSERT_TRUE(b.click("document.querySelector('.botao-menu')"));
    ASSERT_TRUE(b.waitUntil("getComputedStyle(document.querySelector('.arvore')).display === 'block'")) << b.error();
    // The tree stands above the page.
    EXPECT_LT(b.evaluate("document.querySelector('.arvore').getBoundingClientRect().bottom").toDouble(),
              b.evaluate(kFrame + ".getBoundingClientRect().top").toDouble() + 1);
    ASSERT_TRUE(b.click(treeFolder("01 - Serviços Preliminares")));
    ASSERT_TRUE(b.click(treeFolder("010100 - Instalação do Canteiro de Obras")));
    shoot("qelmserve-360x740-menu.png", 360, 740);
    ASSERT_TRUE(b.click(treeEntry("010100 - Instalação do Canteiro de Obras", "Tabela de Preço do Serviço")));
    ASSERT_TRUE(b.waitUntil(pageTitleIs("Tabela de Preços do Serviço"))) << b.error();
    // Once a page is chosen the menu folds away.
    ASSERT_TRUE(b.waitUntil("getComputedStyle(document.querySelector('.arvore')).display === 'none'")) << b.error();
}

TEST_F(BrowserTest, LoadsTheFoldersOfALargeTreeWhenTheyOpen) {
    // The sample a hundred times over: the tree has tens of thousands of nodes.
    const fs::path large = m_base / "grande";
    // qelmcat writes the sample at scale 100 into its own folder. The home page and pictures are
    // copied in from the built CD before the server is moved to it.
    ASSERT_EQ(
        std::system(
            ("'" + std::string(QELMCAT_PATH) + "' sample '" + large.string() + "' --scale 100 >/dev/null").c_str()),
        0);
    fs::copy(fs::path(QELM_CD_DIR) / "index.html", large / "index.html");
    fs::copy(fs::path(QELM_CD_DIR) / "imagens", large / "imagens", fs::copy_options::recursive);
    startServer(large.string());
    size(1280, 800, false);
    open("/");
    Chromium& b = browser();
    const QString folder = treeFolder("01 - Serviços Preliminares");
    // The folder is marked with data-ramo and the page has fewer than 3000 li elements. So the
    // folder's contents are not in the page until it is opened.
    EXPECT_TRUE(b.evaluate(folder + ".parentElement.hasAttribute('data-ramo')").toBool());
    EXPECT_LT(b.evaluate("document.querySelectorAll('.arvore li').length").toInt(), 3000);
    ASSERT_TRUE(b.click(folder));
    // The subgroup's summary appears only once the opened folder's contents have been fetched.
    ASSERT_TRUE(b.waitUntil(treeFolder("010100 - Instalação do Canteiro de Obras") + " !== undefined")) << b.error();
    ASSERT_TRUE(b.click(treeFolder("010100 - Instalação do Canteiro de Obras")));
    ASSERT_TRUE(b.click(treeEntry("010100 - Instalação do Canteiro de Obras", "Tabela de Preço do Serviço")));
    ASSERT_TRUE(b.waitUntil(pageTitleIs("Tabela de Preços do Serviço") + " && " + pageHas("010101"))) << b.error();

    // Without scripts the folder's entry reloads the tree with that folder open.
    ASSERT_FALSE(b.command("Emulation.setScriptExecutionDisabled", {{"value", true}}).isEmpty());
    open("/");
    ASSERT_TRUE(b.click(treeFolder("02 - Movimento de Terra")));
    // Without scripts, the folder's ".carregar" link is the way to its contents. Following it
    // loads a /click/ address with the folder filled in.
    ASSERT_TRUE(b.click("[...document.querySelectorAll('.arvore .carregar a')].find(a => a.closest('details')"
                        ".querySelector('summary').textContent.trim() === '02 - Movimento de Terra')"));
    ASSERT_TRUE(b.waitUntil("location.pathname.startsWith('/click/') && " + treeFolder("020100 - Escavações Manuais") +
                            " !== undefined"))
        << b.error();
}

TEST_F(BrowserTest, RunsTheViewersScriptsButNeverTheCataloguesText) {
    // A copy of the catalogue and home page whose text is altered below, so the built CD is left
    // untouched.
    const fs::path hostile = m_base / "hostil";
    fs::create_directories(hostile);
    for (const char* entry : {"dbqelmcd.swd", "index.html"})
        fs::copy(fs::path(QELM_CD_DIR) / entry, hostile / entry);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((hostile / "dbqelmcd.swd").c_str(), &db), SQLITE_OK);
    // Appends a script element to the 010100 service rows and puts an image with an onerror
    // handler before the M0101 material names. Either payload, if run, would set
    // window.top.injected.
    const int changed = sqlite3_exec(db,
                                     "UPDATE tabela_precos SET servicos = servicos || "
                                     "'<script>window.top.injected = 1</script>' WHERE codigo LIKE '010100%';"
                                     "UPDATE tabela_materiais SET material = "
                                     "'<img src=x onerror=\"window.top.injected = 2\">' || material "
                                     "WHERE codigo LIKE 'M0101%';",
                                     nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The result is checked after close, so the database is closed even when the update fails.
    ASSERT_EQ(changed, SQLITE_OK);
    startServer(hostile.string());
    Chromium& b = browser();
    struct Case {
        QString path;
        QString title;
    };
    // A price table and a materials page, each showing altered rows.
    for (const Case& c : {Case{"/*010100", "Tabela de Preços do Serviço"}, Case{"/tm.html?M010100000?n=2", ""}}) {
        ASSERT_FALSE(b.command("Page.navigate", {{"url", m_address + c.path}}).isEmpty()) << b.error();
        ASSERT_TRUE(b.waitUntil("document.readyState === 'complete' && location.href.endsWith('" + c.path + "')"))
            << b.error();
        std::this_thread::sleep_for(300ms); // the broken picture's error comes after the load
        // The undefined type shows that neither payload ran.
        EXPECT_EQ(b.evaluate("typeof window.injected").toString(), "undefined") << c.path.toStdString();
        // The payload text is still in the markup, so it was shown as text rather than removed.
        EXPECT_TRUE(b.evaluate("document.documentElement.innerHTML.includes('window.top.injected')").toBool())
            << c.path.toStdString() << ": the text is in the page as written";
    }
    // The viewer's own print link still prints.
    ASSERT_FALSE(b.command("Page.navigate", {{"url", m_address + "/*010100"}}).isEmpty());
    ASSERT_TRUE(b.waitUntil("document.readyState === 'complete' && location.href.endsWith('/*010100')"));
    // Replaces print so the click can be observed without opening a print dialog.
    b.evaluate("window.print = function () { window.printed = true; }");
    ASSERT_TRUE(b.click("[...document.querySelectorAll('a')].find(a => a.textContent.includes('IMPRIMIR'))"));
    EXPECT_TRUE(b.waitUntil("window.printed === true", 5s)) << "the print link is blocked";
    // The search page's own scripts run: the code field has the focus, an empty search is refused.
    ASSERT_FALSE(b.command("Page.navigate", {{"url", m_address + "/sm.html"}}).isEmpty());
    ASSERT_TRUE(b.waitUntil("document.readyState === 'complete' && document.title === 'Pesquisar'"));
    // The search page's own script has put the focus in the code field.
    EXPECT_EQ(b.evaluate("document.activeElement && document.activeElement.name").toString(), "codigo");
    // Alert is replaced so the message of the form's check is recorded instead of blocking the
    // page. Clicking search with both fields empty should then set window.refused.
    b.evaluate("window.alert = function (text) { window.refused = text; }");
    ASSERT_TRUE(b.click("document.querySelector(\"input[name='botao_buscar']\")"));
    EXPECT_TRUE(b.waitUntil("window.refused !== undefined", 5s)) << "the form's check did not run";
}

} // namespace
} // namespace qelm::server::test
