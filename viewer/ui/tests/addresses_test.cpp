#include <viewerui/documentaddress.h>
#include <viewerui/producttexts.h>
#include <viewerui/webpage.h>

#include <gtest/gtest.h>

namespace {

using namespace qelm::viewerui;

struct OpenCase {
    const char* address;
    const char* opened; // the address the browser loads
};

// Only a local PDF document without a query or fragment of its own is opened
// fitted to the width; taking the parameter away again gives the address back.
const OpenCase kOpenCases[] = {
    {"file:///cd/arvore/01/010100/et010101.pdf", "file:///cd/arvore/01/010100/et010101.pdf#view=FitH"},
    {"file:///cd/arvore/MO/Leia%20me.PDF", "file:///cd/arvore/MO/Leia%20me.PDF#view=FitH"},
    {"file:///cd/arvore/01/a.pdf#page=2", "file:///cd/arvore/01/a.pdf#page=2"},
    {"file:///cd/arvore/01/a.pdf?x=1", "file:///cd/arvore/01/a.pdf?x=1"},
    {"file:///r/system/tp.html", "file:///r/system/tp.html"},
    {"file:///r/system/sm.html#0101", "file:///r/system/sm.html#0101"},
    {"file:///cd/index.html", "file:///cd/index.html"},
    {"http://example.org/a.pdf", "http://example.org/a.pdf"},
};

TEST(PdfOpenParameters, FitOnlyLocalDocumentsAndComeOffAgain) {
    for (const OpenCase& c : kOpenCases) {
        const QUrl address(QString::fromLatin1(c.address));
        const QUrl opened = withPdfOpenParameters(address);
        EXPECT_EQ(opened.toString(QUrl::FullyEncoded), QString::fromLatin1(c.opened)) << c.address;
        EXPECT_EQ(withoutPdfOpenParameters(opened), address) << c.address;
        // The handlers never see the parameter: no "#" reaches them from a document.
        EXPECT_EQ(WebPage::addressText(opened), address.toString(QUrl::FullyEncoded)) << c.address;
    }
    // A fragment of the document's own is kept, even one that looks alike.
    const QUrl own(QStringLiteral("file:///cd/a.pdf#view=Fit"));
    EXPECT_EQ(withoutPdfOpenParameters(own), own);
    EXPECT_TRUE(isPdfDocument(QUrl(QStringLiteral("file:///cd/a.Pdf"))));
    EXPECT_FALSE(isPdfDocument(QUrl(QStringLiteral("file:///cd/a.pdf.html"))));
}

TEST(TreeLinks, NameAPartOnlyInTheirOwnScheme) {
    struct Case {
        const char* link;
        const char* part;
    };
    const Case cases[] = {
        {"arvore:especificacoes", "especificacoes"}, {"arvore:materiais", "materiais"},
        {"file:///cd/arvore/01/a.pdf", ""},          {"file:///cd/arvore:precos", ""},
        {"javascript:parent.print();", ""},          {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(treePartOfLink(QUrl(QString::fromLatin1(c.link))), QString::fromLatin1(c.part)) << c.link;
}

TEST(WindowTitle, ShowsThePageAndTheProductOnce) {
    struct Case {
        QString page;
        QString window;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("Talvora")},
        {QStringLiteral("   "), QStringLiteral("Talvora")},
        {QStringLiteral("Tabela de Preços do Serviço"), QStringLiteral("Tabela de Preços do Serviço – Talvora")},
        {QStringLiteral("Pesquisar"), QStringLiteral("Pesquisar – Talvora")},
        {QStringLiteral("Talvora – Catálogo Técnico de Engenharia"),
         QStringLiteral("Talvora – Catálogo Técnico de Engenharia")},
        {QStringLiteral("Bem-vindo ao TALVORA"), QStringLiteral("Bem-vindo ao TALVORA")},
        {QStringLiteral("Tabela de\n  Materiais"), QStringLiteral("Tabela de Materiais – Talvora")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowTitleFor(c.page), c.window) << c.page.toStdString();
}

} // namespace

namespace {

using namespace qelm::viewerui;

// A document opened at a page by the search inside the documents reaches the
// handlers without its page: its "#" is no materials index link. Any other
// address, "#" and all, reaches them as it is.
TEST(PdfPage, ComesOffForTheHandlersOnly) {
    struct Case {
        const char* address;
        const char* forHandlers;
    } cases[] = {
        {"file:///cd/arvore/01/a.pdf#page=2", "file:///cd/arvore/01/a.pdf"},
        {"file:///cd/arvore/MO/Leia%20me.PDF#page=12", "file:///cd/arvore/MO/Leia%20me.PDF"},
        {"file:///r/system/sm.html#0101", "file:///r/system/sm.html#0101"},
        {"file:///cd/arvore/01/a.pdf#page=", "file:///cd/arvore/01/a.pdf#page="},
        {"file:///cd/arvore/01/a.pdf#page=2x", "file:///cd/arvore/01/a.pdf#page=2x"},
        {"file:///cd/arvore/01/a.pdf#0101", "file:///cd/arvore/01/a.pdf#0101"},
        {"file:///r/tm.html?M01?n=1#page=2", "file:///r/tm.html?M01?n=1#page=2"},
        {"file:///cd/arvore/01/a.html#page=2", "file:///cd/arvore/01/a.html#page=2"},
        {"http://example.org/a.pdf#page=2", "http://example.org/a.pdf#page=2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withoutPdfPage(QString::fromLatin1(c.address)), QString::fromLatin1(c.forHandlers)) << c.address;
}

} // namespace
