// The viewer's history, search command and tree as a person uses them, with
// real keys and mouse on a virtual display: back and forward show exactly the
// page shown at each step, however fast they come; Pesquisar always shows the
// search form; Enter and Space open the tree's items, whose selection follows
// back and forward; the home page's cards open parts of the tree.

#include "viewerfixture.h"

namespace {

// The key of a node as the hook reports the selection.
QString selectedKey(ViewerRun& viewer) {
    return viewer.ask(QStringLiteral("selected"), QStringLiteral("selected"), 30s);
}

// Runs a script in the page after the hook's call has returned (a form sent
// from inside the call would be sent before the hook could answer).
void later(ViewerRun& viewer, const QString& script) {
    viewer.send(QStringLiteral("js setTimeout(function(){ ") + script + QStringLiteral(" }, 20)"));
}

class ViewerHistory : public ViewerOnCdWithInput {
protected:
    void SetUp() override {
        ViewerOnCdWithInput::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_GE(m_nodes.prices.size(), 2u);
        ASSERT_FALSE(m_nodes.documents.empty());
    }
};

// Eight pages of every kind after the home page: two price tables one after
// the other (the same file written twice), the materials index and a level of
// it (the same file), the search page and a search result (the same file), a
// price table reached by a link of the result, and a PDF document. Back and
// forward walk them with the command bar, one step at a time; then again with
// keys pressed in quick succession and Back commands sent without waiting.
TEST_F(ViewerHistory, BackAndForwardShowEachStepsOwnPageTwice) {
    ASSERT_NO_FATAL_FAILURE(startOnDisplay(1024, 768, QStringLiteral("viewer-history.log"), true));
    ViewerRun& viewer = *m_viewer;

    std::vector<ShownPage> steps{shownPage(viewer)};
    auto step = [&](const QString& shownName, const QString& mustContain) {
        ASSERT_TRUE(shows(viewer, shownName));
        steps.push_back(shownPage(viewer));
        if (!mustContain.isEmpty()) {
            EXPECT_TRUE(steps.back().text.contains(mustContain)) << steps.back().text.toStdString();
        }
    };
    const TreeEntry& first = m_nodes.prices[0];
    const TreeEntry& second = m_nodes.prices[1];

    viewer.send(QStringLiteral("click ") + first.key);
    step(QStringLiteral("/tp.html"), first.tag.mid(1));
    EXPECT_EQ(viewer.ask(QStringLiteral("title"), QStringLiteral("title"), 30s),
              QStringLiteral("Tabela de Preços do Serviço – Talvora"));
    viewer.send(QStringLiteral("click ") + second.key);
    step(QStringLiteral("/tp.html"), second.tag.mid(1));
    viewer.send(QStringLiteral("click ") + m_nodes.materials);
    step(QStringLiteral("/tm.html"), QStringLiteral("ÍNDICE GERAL"));
    later(viewer, QStringLiteral("document.querySelector('a[href*=\"?n=1\"]').click();"));
    step(QStringLiteral("/tm.html"), QString());
    viewer.send(QStringLiteral("bar 3"));
    step(QStringLiteral("/sm.html"), QStringLiteral("Pesquisar no Sistema"));
    later(viewer, QStringLiteral("var f = document.forms[1]; f.elements['desc_servico'].value = 'concreto';"
                                 " f.elements['botao_buscar2'].click();"));
    step(QStringLiteral("/sm.html"), QStringLiteral("concreto"));
    later(viewer, QStringLiteral("document.querySelector('a[href^=\"*\"]').click();"));
    step(QStringLiteral("/tp.html"), QString());
    viewer.send(QStringLiteral("click ") + m_nodes.documents[0].key);
    step(QStringLiteral(".pdf"), QString());
    ASSERT_EQ(steps.size(), 9u);
    ASSERT_FALSE(HasFailure()) << viewer.transcript().toStdString();

    // Every step shows a page of its own.
    for (std::size_t a = 1; a < steps.size(); ++a)
        for (std::size_t b = 0; b < a; ++b)
            EXPECT_FALSE(steps[a].url == steps[b].url && steps[a].text == steps[b].text) << a << " and " << b;
    EXPECT_TRUE(steps[3].text != steps[4].text && steps[1].text != steps[2].text);
    EXPECT_TRUE(steps[8].url.endsWith(m_nodes.documents[0].tag.section(QLatin1Char('/'), -1)));

    // First walk: the command bar's Voltar and Avançar, step by step.
    for (int at = 7; at >= 0; --at) {
        viewer.send(QStringLiteral("bar 1"));
        EXPECT_TRUE(settlesOn(viewer, steps[at])) << "back to step " << at;
    }
    for (int at = 1; at <= 8; ++at) {
        viewer.send(QStringLiteral("bar 2"));
        EXPECT_TRUE(settlesOn(viewer, steps[at])) << "forward to step " << at;
    }

    // Second walk, fast: Alt+Left eight times in quick succession lands on the home page.
    viewer.send(QStringLiteral("focus tree"));
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("focused"), 30s).isEmpty());
    ASSERT_TRUE(pressKeys(m_display->name(), QStringList(8, QStringLiteral("alt+Left")), 15));
    EXPECT_TRUE(settlesOn(viewer, steps[0])) << "eight fast backs";
    ASSERT_TRUE(pressKeys(m_display->name(), QStringList(3, QStringLiteral("alt+Right")), 15));
    EXPECT_TRUE(settlesOn(viewer, steps[3])) << "three fast forwards";
    ASSERT_TRUE(pressKeys(m_display->name(), QStringList(5, QStringLiteral("alt+Right")), 15));
    EXPECT_TRUE(settlesOn(viewer, steps[8])) << "five more fast forwards";
    for (int i = 0; i < 5; ++i)
        viewer.send(QStringLiteral("back"));
    EXPECT_TRUE(settlesOn(viewer, steps[3])) << "five Back commands at once";
    viewer.send(QStringLiteral("bar 1"));
    viewer.send(QStringLiteral("bar 2"));
    viewer.send(QStringLiteral("bar 2"));
    EXPECT_TRUE(settlesOn(viewer, steps[4])) << "back and twice forward at once";
    // Nothing beyond either end.
    ASSERT_TRUE(pressKeys(m_display->name(), QStringList(12, QStringLiteral("alt+Right")), 15));
    EXPECT_TRUE(settlesOn(viewer, steps[8]));

    // A page opened after going back drops the steps ahead of it.
    viewer.send(QStringLiteral("bar 1"));
    EXPECT_TRUE(settlesOn(viewer, steps[7]));
    viewer.send(QStringLiteral("click ") + first.key);
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    const ShownPage fresh = shownPage(viewer);
    viewer.send(QStringLiteral("bar 2"));
    viewer.send(QStringLiteral("bar 1"));
    EXPECT_TRUE(settlesOn(viewer, steps[7]));
    viewer.send(QStringLiteral("bar 2"));
    EXPECT_TRUE(settlesOn(viewer, fresh));

    viewer.send(QStringLiteral("quit"));
    EXPECT_EQ(viewer.waitForExit(30s), 0);
}

// Pesquisar shows the search form from anywhere, the search page and a
// search result included; it never turns into an empty search.
TEST_F(ViewerHistory, PesquisarAlwaysShowsTheSearchForm) {
    ASSERT_NO_FATAL_FAILURE(startOnDisplay(1024, 768, QStringLiteral("viewer-search.log"), true));
    ViewerRun& viewer = *m_viewer;

    auto showsTheForm = [&](const char* when) {
        ASSERT_TRUE(shows(viewer, QStringLiteral("/sm.html"))) << when;
        const QString text = pageText(viewer);
        EXPECT_TRUE(text.contains(QStringLiteral("Pesquisar no Sistema"))) << when << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Resultado"))) << when << ": " << text.toStdString();
        EXPECT_EQ(viewer.ask(QStringLiteral("js document.forms.length"), QStringLiteral("js"), 30s),
                  QStringLiteral("[2]"))
            << when;
    };
    viewer.send(QStringLiteral("bar 3"));
    showsTheForm("from the home page");
    viewer.send(QStringLiteral("bar 3"));
    showsTheForm("from the search page");
    const ShownPage form = shownPage(viewer);

    // A search by code, typed and sent with Enter.
    viewer.send(QStringLiteral("focus browser"));
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("focused"), 30s).isEmpty());
    viewer.send(QStringLiteral("js document.forms[0].elements['codigo'].focus()"));
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("js"), 30s).isEmpty());
    ASSERT_TRUE(pressKeys(m_display->name(), {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("Return")}));
    ASSERT_FALSE(viewer.waitFor([](const QString& l) { return l.contains(QLatin1String("sm.html?codigo=01&")); }, 30s)
                     .isEmpty());
    ASSERT_TRUE(shows(viewer, QStringLiteral("/sm.html")));
    const ShownPage result = shownPage(viewer);
    EXPECT_TRUE(result.text.contains(QStringLiteral("Resultado da busca pelo código"))) << result.text.toStdString();

    viewer.send(QStringLiteral("bar 3"));
    showsTheForm("from a search result");
    EXPECT_EQ(pageText(viewer), form.text);
    // The result is still a step of the history, with its own text.
    viewer.send(QStringLiteral("bar 1"));
    EXPECT_TRUE(settlesOn(viewer, result));

    // No address with an empty query was made up for the search page: the
    // only searches were the one sent.
    const QStringList searches = viewer.transcript().split(QLatin1Char('\n')).filter(QLatin1String("sm.html?"));
    for (const QString& line : searches)
        EXPECT_TRUE(line.contains(QLatin1String("sm.html?codigo=01&botao_buscar=buscar"))) << line.toStdString();
    viewer.send(QStringLiteral("quit"));
    EXPECT_EQ(viewer.waitForExit(30s), 0);
}

// A page's alert() is the product's message box; with no person at the
// screen it is written to standard error, and the form is not sent.
TEST_F(ViewerHistory, PageAlertIsTheProductsMessageBoxUnattended) {
    ASSERT_NO_FATAL_FAILURE(startOnDisplay(800, 600, QStringLiteral("viewer-alert.log"), true));
    ViewerRun& viewer = *m_viewer;
    const QString log = stderrFile(QStringLiteral("viewer-alert.log"));
    viewer.send(QStringLiteral("bar 3"));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/sm.html")));

    viewer.send(QStringLiteral("focus browser"));
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("focused"), 30s).isEmpty());
    viewer.send(QStringLiteral("js document.forms[0].elements['codigo'].focus()"));
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("js"), 30s).isEmpty());
    ASSERT_TRUE(pressKeys(m_display->name(), {QStringLiteral("Return")}));

    const QString message = QStringLiteral("[Talvora] Digite um código, por favor.");
    const auto deadline = ViewerRun::Clock::now() + 30s;
    while (!fileText(log).contains(message) && ViewerRun::Clock::now() < deadline)
        viewer.waitFor([](const QString&) { return false; }, 1s);
    EXPECT_TRUE(fileText(log).contains(message)) << fileText(log).toStdString();
    EXPECT_FALSE(fileText(log).contains(QStringLiteral("Javascript Alert")));
    // The page asked for the code again: no search was sent.
    EXPECT_TRUE(viewer.ask(QStringLiteral("url"), QStringLiteral("url"), 30s).endsWith(QLatin1String("/sm.html")));
    EXPECT_FALSE(viewer.transcript().contains(QStringLiteral("sm.html?codigo")));
    viewer.send(QStringLiteral("quit"));
    EXPECT_EQ(viewer.waitForExit(30s), 0);
}

// Enter and Space open the current item of the tree as a click does; a
// group opens nothing in the browser. The selection follows back and forward,
// and the home page's cards open their part of the tree.
TEST_F(ViewerHistory, TreeKeysOpenItemsAndTheSelectionFollowsTheHistory) {
    ASSERT_NO_FATAL_FAILURE(startOnDisplay(1024, 768, QStringLiteral("viewer-tree.log"), true));
    ViewerRun& viewer = *m_viewer;
    const TreeEntry& price = m_nodes.prices[0];
    const TreeEntry& document = m_nodes.documents[0];

    // The cards of the home page: the first drawing group, then the materials
    // table, which opens as its entry does.
    ASSERT_FALSE(m_nodes.drawingGroup.isEmpty());
    later(viewer, QStringLiteral("document.querySelector('a[href=\"arvore:desenhos\"]').click();"));
    const auto deadline = ViewerRun::Clock::now() + 20s;
    while (selectedKey(viewer) != m_nodes.drawingGroup && ViewerRun::Clock::now() < deadline)
        viewer.waitFor([](const QString&) { return false; }, 1s);
    EXPECT_EQ(selectedKey(viewer), m_nodes.drawingGroup);
    EXPECT_TRUE(viewer.ask(QStringLiteral("url"), QStringLiteral("url"), 30s).endsWith(QLatin1String("/index.html")));
    later(viewer, QStringLiteral("document.querySelector('a[href=\"arvore:materiais\"]').click();"));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tm.html")));
    EXPECT_EQ(selectedKey(viewer), m_nodes.materials);

    viewer.send(QStringLiteral("focus tree ") + price.key);
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("focused"), 30s).isEmpty());
    ASSERT_TRUE(pressKeys(m_display->name(), {QStringLiteral("Return")}));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    EXPECT_TRUE(pageText(viewer).contains(price.tag.mid(1)));
    EXPECT_EQ(selectedKey(viewer), price.key);

    viewer.send(QStringLiteral("focus tree ") + document.key);
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("focused"), 30s).isEmpty());
    ASSERT_TRUE(pressKeys(m_display->name(), {QStringLiteral("space")}));
    ASSERT_TRUE(shows(viewer, QStringLiteral(".pdf")));
    EXPECT_EQ(selectedKey(viewer), document.key);

    // A section root has no action: Enter opens or closes its branch only.
    viewer.send(QStringLiteral("focus tree vol2"));
    ASSERT_FALSE(viewer.waitForEvent(QStringLiteral("focused"), 30s).isEmpty());
    ASSERT_TRUE(pressKeys(m_display->name(), {QStringLiteral("Return")}));
    EXPECT_TRUE(viewer.waitForEvent(QStringLiteral("before-navigate"), 3s).isEmpty());

    viewer.send(QStringLiteral("bar 1"));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tp.html")));
    EXPECT_EQ(selectedKey(viewer), price.key);
    viewer.send(QStringLiteral("bar 1"));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/tm.html")));
    EXPECT_EQ(selectedKey(viewer), m_nodes.materials);
    viewer.send(QStringLiteral("bar 1"));
    ASSERT_TRUE(shows(viewer, QStringLiteral("/index.html")));
    EXPECT_EQ(selectedKey(viewer), QStringLiteral("-"));
    viewer.send(QStringLiteral("bar 2"));
    viewer.send(QStringLiteral("bar 2"));
    viewer.send(QStringLiteral("bar 2"));
    ASSERT_TRUE(shows(viewer, QStringLiteral(".pdf")));
    EXPECT_EQ(selectedKey(viewer), document.key);
    viewer.send(QStringLiteral("quit"));
    EXPECT_EQ(viewer.waitForExit(30s), 0);
}

} // namespace
