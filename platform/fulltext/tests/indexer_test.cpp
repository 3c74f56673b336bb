#include "testcatalogue.h"
#include "testpdf.h"

#include <fulltext/indexer.h>
#include <fulltext/searcher.h>
#include <testsupport/files.h>
#include <testsupport/tempdir.h>
#include <text/windows1252.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

namespace qelm::fulltext {
namespace {

using test::TestDocument;

// A CD folder: the catalogue and arvore/ with the documents' files made by each test.
class IndexerTest : public ::testing::Test {
protected:
    void createCatalogue(const std::vector<TestDocument>& documents) { test::createCatalogue(m_catalogue, documents); }

    void writeDocument(const std::string& relative, const std::string& bytes) {
        qelm::testing::writeFile(m_arvore / relative, bytes);
    }

    IndexCounts index(unsigned threads = 0) {
        IndexOptions options;
        options.threads = threads;
        options.warning = [this](std::string_view message) { m_warnings.emplace_back(message); };
        return buildIndex(m_catalogue, m_arvore, options);
    }

    std::vector<std::pair<std::int64_t, int>> found(std::string_view query) const {
        std::vector<std::pair<std::int64_t, int>> hits;
        for (const Hit& hit : Searcher(m_catalogue).search(query, 0, 50).hits)
            hits.emplace_back(hit.documentId, hit.page);
        std::sort(hits.begin(), hits.end());
        return hits;
    }

    bool warned(const std::string& file, const std::string& reason) const {
        return std::any_of(m_warnings.begin(), m_warnings.end(), [&](const std::string& warning) {
            return warning.find(file) != std::string::npos && warning.find(reason) != std::string::npos;
        });
    }

    qelm::testing::TempDir m_dir;
    std::filesystem::path m_catalogue = m_dir.path() / "dbqelmcd.swd";
    std::filesystem::path m_arvore = m_dir.path() / "arvore";
    std::vector<std::string> m_warnings;
};

using Pages = std::vector<std::pair<std::int64_t, int>>;

TEST_F(IndexerTest, ReadsPdfPagesTextAndHtml) {
    createCatalogue({
        {1, "Impermeabilização", {}, "et1.pdf"},
        {2, "Notas de obra", {}, "notas.txt"},
        {3, "Página do catálogo", {}, "pagina.HTM"},
        {4, "Notas antigas", {}, "antigas.txt"},
    });
    writeDocument("01/010100/et1.pdf", test::makeTestPdf({"Aplicação de manta asfáltica, traço 1:3 (ver NBR 9575).",
                                                          "Segunda página: proteção mecânica e regularização."}));
    writeDocument("01/010100/notas.txt", "\xEF\xBB\xBFLançamento do concreto em camadas.\n\fVibração.");
    writeDocument("01/010100/pagina.HTM",
                  "<html><head><title>Catálogo</title><script>var segredo = 'escondido';</script>"
                  "<style>p { color: red }</style></head><body><!-- comentário oculto -->"
                  "<p>Argamassa de assentamento&nbsp;e re<b>boco</b>; cal hidrat&aacute;da &amp; areia "
                  "&#231;&#xE3;o</p><p>fim</p></body></html>");
    writeDocument("01/010100/antigas.txt", text::toWindows1252("Execução de fôrmas de madeira."));

    IndexCounts counts = index();
    EXPECT_EQ(counts.documents, 4u);
    EXPECT_EQ(counts.indexed, 4u);
    EXPECT_EQ(counts.skipped, 0u);
    EXPECT_EQ(counts.pages, 5);
    EXPECT_TRUE(m_warnings.empty()) << m_warnings.front();

    EXPECT_EQ(found("asfaltica"), (Pages{{1, 1}}));
    EXPECT_EQ(found("traço 1:3"), (Pages{{1, 1}}));
    EXPECT_EQ(found("\"NBR 9575\""), (Pages{{1, 1}}));
    EXPECT_EQ(found("proteção mecânica"), (Pages{{1, 2}})) << "the second page";
    EXPECT_EQ(found("vibracao"), (Pages{{2, 1}})) << "a text file is one page";
    EXPECT_EQ(found("reboco"), (Pages{{3, 1}})) << "an inline tag inside a word";
    EXPECT_EQ(found("hidratada"), (Pages{{3, 1}})) << "a named reference";
    EXPECT_EQ(found("cao"), (Pages{{3, 1}})) << "numeric references";
    EXPECT_EQ(found("assentamento"), (Pages{{3, 1}}));
    EXPECT_EQ(found("escondido"), Pages{}) << "scripts are not text";
    EXPECT_EQ(found("color"), Pages{}) << "styles are not text";
    EXPECT_EQ(found("oculto"), Pages{}) << "comments are not text";
    EXPECT_EQ(found("formas"), (Pages{{4, 1}})) << "Windows-1252 text";

    Results snippet = Searcher(m_catalogue).search("proteção", 0, 1);
    ASSERT_EQ(snippet.hits.size(), 1u);
    std::string text;
    for (const SnippetPart& part : snippet.hits[0].snippet)
        text += part.matched ? "[" + part.text + "]" : part.text;
    EXPECT_EQ(text, "Segunda página: [proteção] mecânica e regularização.") << "PDF text comes out exactly";
}

TEST_F(IndexerTest, SkipsWhatItCannotReadAndGoesOn) {
    createCatalogue({
        {1, "Boa", {}, "boa.pdf"},
        {2, "Danificada", {}, "danificada.pdf"},
        {3, "Ausente", {}, "ausente.pdf"},
        {4, "Fila", {}, "fila.pdf"},
        {5, "Pasta", {}, "pasta.pdf"},
        {6, "Fora", {}, "segredo.txt", "../../"},
        {7, "Absoluta", {}, "passwd", "/etc/"},
        {8, "Planilha", {}, "planilha.xls"},
        {9, "Meio arquivo", {}, "cortado.pdf"},
        {10, "Depois", {}, "depois.pdf"},
    });
    writeDocument("01/010100/boa.pdf", test::makeTestPdf({"Texto legível."}));
    writeDocument("01/010100/danificada.pdf", "%PDF-1.4\nnão é um PDF de verdade\n%%EOF\n");
    ASSERT_EQ(::mkfifo((m_arvore / "01/010100/fila.pdf").c_str(), 0600), 0);
    std::filesystem::create_directories(m_arvore / "01/010100/pasta.pdf");
    writeDocument("../segredo.txt", "segredo fora da árvore");
    writeDocument("01/010100/planilha.xls", "planilha");
    std::string whole = test::makeTestPdf({"Texto cortado pela metade."});
    writeDocument("01/010100/cortado.pdf", whole.substr(0, whole.size() / 3));
    writeDocument("01/010100/depois.pdf", test::makeTestPdf({"Documento depois dos problemas."}));

    IndexCounts counts = index();
    EXPECT_EQ(counts.documents, 10u);
    EXPECT_EQ(counts.skipped, 8u);
    EXPECT_EQ(counts.indexed, 2u);
    EXPECT_TRUE(warned("01/010100/danificada.pdf", "damaged"));
    EXPECT_TRUE(warned("01/010100/ausente.pdf", "no such file"));
    EXPECT_TRUE(warned("01/010100/fila.pdf", "not a regular file"));
    EXPECT_TRUE(warned("01/010100/pasta.pdf", "not a regular file"));
    EXPECT_TRUE(warned("../../segredo.txt", "leaves the arvore folder"));
    EXPECT_TRUE(warned("/etc/passwd", "leaves the arvore folder"));
    EXPECT_TRUE(warned("01/010100/planilha.xls", "not a PDF, text or HTML document"));
    EXPECT_TRUE(warned("01/010100/cortado.pdf", "damaged"));
    EXPECT_EQ(m_warnings.size(), 8u);
    EXPECT_EQ(found("legivel"), (Pages{{1, 1}}));
    EXPECT_EQ(found("problemas"), (Pages{{10, 1}}));
    EXPECT_EQ(found("segredo"), Pages{});
}

TEST_F(IndexerTest, AFailedRunLeavesTheEarlierIndex) {
    createCatalogue({{1, "Primeira", {}, "a.txt"}, {2, "Segunda", {}, "b.txt"}});
    writeDocument("01/010100/a.txt", "alvenaria estrutural");
    writeDocument("01/010100/b.txt", "revestimento cerâmico");
    index();
    writeDocument("01/010100/a.txt", "telhado cerâmico");

    IndexOptions stopping;
    stopping.progress = [](std::size_t done, std::size_t) {
        if (done == 2)
            throw std::runtime_error("stopped");
    };
    EXPECT_THROW(buildIndex(m_catalogue, m_arvore, stopping), std::runtime_error);
    EXPECT_EQ(found("alvenaria"), (Pages{{1, 1}})) << "the earlier index is whole";
    EXPECT_EQ(found("telhado"), Pages{});
    EXPECT_EQ(found("ceramico"), (Pages{{2, 1}}));

    index();
    EXPECT_EQ(found("telhado"), (Pages{{1, 1}})) << "a run that completes replaces it";
    EXPECT_EQ(found("alvenaria"), Pages{});
    EXPECT_EQ(test::queryRows(m_catalogue, "SELECT count(*) FROM sqlite_schema WHERE name LIKE '%nova%'"),
              std::vector<std::string>{"0"});
}

TEST_F(IndexerTest, ManyDocumentsOnSeveralThreadsAllArrive) {
    std::vector<TestDocument> documents;
    for (int i = 1; i <= 150; ++i) {
        documents.emplace_back(i, "Documento " + std::to_string(i), std::vector<std::string>{},
                               "d" + std::to_string(i) + ".pdf");
        writeDocument("01/010100/d" + std::to_string(i) + ".pdf",
                      test::makeTestPdf({"comum", "marca" + std::to_string(i) + " página dois"}));
    }
    createCatalogue(documents);
    IndexCounts counts = index(4);
    EXPECT_EQ(counts.indexed, 150u);
    EXPECT_EQ(counts.pages, 300);
    EXPECT_EQ(Searcher(m_catalogue).search("comum", 0, 10).total, 150);
    for (int i : {1, 77, 150})
        EXPECT_EQ(found("marca" + std::to_string(i)), (Pages{{i, 2}}));
}

} // namespace
} // namespace qelm::fulltext
