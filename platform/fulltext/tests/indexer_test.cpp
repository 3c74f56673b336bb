/*
 * Tests buildIndex end to end on a temporary CD folder. Each test writes a catalogue with
 * test::createCatalogue and document files under arvore/, then searches the built index through
 * Searcher. The IndexerTest fixture keeps every warning, and found() turns hits into sorted
 * (document id, page) pairs. LengthLimit, OpenWatch and SmallDisk change the surroundings of a
 * run: they lower SQLite's length limit on new connections, count the files opened through
 * inotify, and mount a small tmpfs that can be filled during a run.
 */
#include "testcatalogue.h"
#include <pdfwriter/pdfwriter.h>

#include <fulltext/indexer.h>
#include <fulltext/searcher.h>
#include <testsupport/files.h>
#include <testsupport/tempdir.h>
#include <text/windows1252.h>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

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
        // Each warning is kept so that warned() can later look for a file together with its
        // reason.
        options.warning = [this](std::string_view message) { m_warnings.emplace_back(message); };
        return buildIndex(m_catalogue, m_arvore, options);
    }

    std::vector<std::pair<std::int64_t, int>> found(std::string_view query) const {
        std::vector<std::pair<std::int64_t, int>> hits;
        for (const Hit& hit : Searcher(m_catalogue).search(query, 0, 50).hits)
            hits.emplace_back(hit.documentId, hit.page);
        // Sorted by document and then page, so the order of ranking plays no part in the
        // comparisons.
        std::sort(hits.begin(), hits.end());
        return hits;
    }

    bool warned(const std::string& file, const std::string& reason) const {
        return std::any_of(m_warnings.begin(), m_warnings.end(), [&](const std::string& warning) {
            // A warning matches when it contains both the file and the reason anywhere in its
            // text.
            return warning.find(file) != std::string::npos && warning.find(reason) != std::string::npos;
        });
    }

    qelm::testing::TempDir m_dir;
    // The index is built into the catalogue file itself; Searcher and queryRows both open this
    // path.
    std::filesystem::path m_catalogue = m_dir.path() / "dbqelmcd.swd";
    std::filesystem::path m_arvore = m_dir.path() / "arvore";
    std::vector<std::string> m_warnings;
};

using Pages = std::vector<std::pair<std::int64_t, int>>;

TEST_F(IndexerTest, ReadsPdfPagesTextAndHtml) {
    // A document without a fifth field has its file looked up in 01/010100/, which is where
    // writeDocument puts these files.
    createCatalogue({
        {1, "Impermeabilização", {}, "et1.pdf"},
        {2, "Notas de obra", {}, "notas.txt"},
        {3, "Página do catálogo", {}, "pagina.HTM"},
        {4, "Notas antigas", {}, "antigas.txt"},
    });
    writeDocument("01/010100/et1.pdf",
                  pdfwriter::makePdfOfPages({"Aplicação de manta asfáltica, traço 1:3 (ver NBR 9575).",
                                             "Segunda página: proteção mecânica e regularização."}));
    // The byte order mark and the form feed do not split the text file: it still counts as one
    // page.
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
    // Five pages: two from the PDF and one from each of the other three files.
    EXPECT_EQ(counts.pages, 5);
    // The message after << is built only when the expectation fails, and then m_warnings is not
    // empty, so front() is valid.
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

    // Matched runs are put in brackets so the whole snippet can be compared as one string.
    Results snippet = Searcher(m_catalogue).search("proteção", 0, 1);
    ASSERT_EQ(snippet.hits.size(), 1u);
    std::string text;
    for (const SnippetPart& part : snippet.hits[0].snippet)
        text += part.matched ? "[" + part.text + "]" : part.text;
    EXPECT_EQ(text, "Segunda página: [proteção] mecânica e regularização.") << "PDF text comes out exactly";
}

TEST_F(IndexerTest, SkipsWhatItCannotReadAndGoesOn) {
    // Of the 14 documents only 1, 10 and 13 can be read. Each of the others fails in its own way
    // and must give exactly one warning without stopping the run. The id 1 << 42, which is
    // 4398046511104, belongs to a readable file that is refused for its id alone.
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
        {11, "Senhas", {}, "senhas.txt"},
        {12, "Atalho para fora", {}, "atalho.txt"},
        {13, "Atalho interno", {}, "interno.txt"},
        {std::int64_t{1} << 42, "Número grande", {}, "grande.txt"},
    });
    writeDocument("01/010100/boa.pdf", pdfwriter::makePdfOfPages({"Texto legível."}));
    writeDocument("01/010100/danificada.pdf", "%PDF-1.4\nnão é um PDF de verdade\n%%EOF\n");
    // A FIFO and a folder, both under a .pdf name, are each refused as not regular files.
    ASSERT_EQ(::mkfifo((m_arvore / "01/010100/fila.pdf").c_str(), 0600), 0);
    std::filesystem::create_directories(m_arvore / "01/010100/pasta.pdf");
    writeDocument("../segredo.txt", "segredo fora da árvore");
    writeDocument("01/010100/planilha.xls", "planilha");
    std::string whole = pdfwriter::makePdfOfPages({"Texto cortado pela metade."});
    // The first third of a valid PDF keeps its header but loses the rest. It must be reported as
    // damaged while the run goes on.
    writeDocument("01/010100/cortado.pdf", whole.substr(0, whole.size() / 3));
    writeDocument("01/010100/depois.pdf", pdfwriter::makePdfOfPages({"Documento depois dos problemas."}));
    // Links: to a file of the machine, to one beside arvore, and to one inside it (followed).
    std::filesystem::create_symlink("/etc/passwd", m_arvore / "01/010100/senhas.txt");
    // From 01/010100, three levels up is the folder that holds arvore, where segredo.txt was
    // written.
    std::filesystem::create_symlink("../../../segredo.txt", m_arvore / "01/010100/atalho.txt");
    writeDocument("02/alvo.txt", "alvo interno");
    // From 01/010100, "../../02" resolves to arvore/02. This link stays inside, so its target is
    // indexed as document 13.
    std::filesystem::create_symlink("../../02/alvo.txt", m_arvore / "01/010100/interno.txt");
    writeDocument("01/010100/grande.txt", "número fora do alcance");

    IndexCounts counts = index();
    EXPECT_EQ(counts.documents, 14u);
    // 14 documents less the three readable ones (1, 10 and 13) leaves 11 skipped.
    EXPECT_EQ(counts.skipped, 11u);
    EXPECT_EQ(counts.indexed, 3u);
    EXPECT_TRUE(warned("01/010100/danificada.pdf", "damaged"));
    EXPECT_TRUE(warned("01/010100/ausente.pdf", "no such file"));
    EXPECT_TRUE(warned("01/010100/fila.pdf", "not a regular file"));
    EXPECT_TRUE(warned("01/010100/pasta.pdf", "not a regular file"));
    EXPECT_TRUE(warned("../../segredo.txt", "leaves the arvore folder"));
    EXPECT_TRUE(warned("/etc/passwd", "leaves the arvore folder"));
    EXPECT_TRUE(warned("01/010100/planilha.xls", "not a PDF, text or HTML document"));
    EXPECT_TRUE(warned("01/010100/cortado.pdf", "damaged"));
    EXPECT_TRUE(warned("01/010100/senhas.txt", "link leads out of the arvore folder"));
    EXPECT_TRUE(warned("01/010100/atalho.txt", "link leads out of the arvore folder"));
    EXPECT_TRUE(warned("01/010100/grande.txt", "beyond the index's range"));
    EXPECT_EQ(m_warnings.size(), 11u);
    EXPECT_EQ(found("legivel"), (Pages{{1, 1}}));
    EXPECT_EQ(found("problemas"), (Pages{{10, 1}}));
    EXPECT_EQ(found("alvo"), (Pages{{13, 1}}));
    EXPECT_EQ(found("segredo"), Pages{});
    // Nothing from /etc/passwd may be indexed, whether it is reached by the absolute caminho or by
    // the link.
    EXPECT_EQ(found("root"), Pages{});
    EXPECT_EQ(found("alcance"), Pages{});
}

TEST_F(IndexerTest, AFailedRunLeavesTheEarlierIndex) {
    createCatalogue({{1, "Primeira", {}, "a.txt"}, {2, "Segunda", {}, "b.txt"}});
    writeDocument("01/010100/a.txt", "alvenaria estrutural");
    writeDocument("01/010100/b.txt", "revestimento cerâmico");
    index();
    writeDocument("01/010100/a.txt", "telhado cerâmico");

    IndexOptions stopping;
    // Throwing from the progress callback after two documents aborts the rebuild. Every search
    // must still answer from the first run, not from the changed a.txt.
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
    // Once a run completes, no object with "nova" in its name is left in the schema.
    EXPECT_EQ(test::queryRows(m_catalogue, "SELECT count(*) FROM sqlite_schema WHERE name LIKE '%nova%'"),
              std::vector<std::string>{"0"});
}

TEST_F(IndexerTest, ManyDocumentsOnSeveralThreadsAllArrive) {
    // 150 two-page PDFs are indexed on four threads. Every page must arrive exactly once, 300 in
    // all, and each second page keeps its own document id.
    std::vector<TestDocument> documents;
    for (int i = 1; i <= 150; ++i) {
        documents.emplace_back(i, "Documento " + std::to_string(i), std::vector<std::string>{},
                               "d" + std::to_string(i) + ".pdf");
        writeDocument("01/010100/d" + std::to_string(i) + ".pdf",
                      pdfwriter::makePdfOfPages({"comum", "marca" + std::to_string(i) + " página dois"}));
    }
    createCatalogue(documents);
    IndexCounts counts = index(4);
    EXPECT_EQ(counts.indexed, 150u);
    EXPECT_EQ(counts.pages, 300);
    EXPECT_EQ(Searcher(m_catalogue).search("comum", 0, 10).total, 150);
    for (int i : {1, 77, 150})
        EXPECT_EQ(found("marca" + std::to_string(i)), (Pages{{i, 2}}));
}

TEST_F(IndexerTest, DocumentsOverTheLimitsAreSkipped) {
    createCatalogue({{1, "Manual", {}, "manual.pdf"}, {2, "Notas", {}, "notas.txt"}, {3, "Longo", {}, "longo.txt"}});
    writeDocument("01/010100/manual.pdf", pdfwriter::makePdfOfPages({"primeira", "segunda"}));
    writeDocument("01/010100/notas.txt", "notas curtas");
    writeDocument("01/010100/longo.txt", std::string(20000, 'x'));

    IndexOptions options;
    // The 20000-byte text exceeds maxDocumentBytes. With a time limit of 0 ms the test expects the
    // PDF to run over it and the short text not to.
    options.maxDocumentBytes = 10000;
    options.maxDocumentTime = std::chrono::milliseconds(0);
    options.warning = [this](std::string_view message) { m_warnings.emplace_back(message); };
    IndexCounts counts = buildIndex(m_catalogue, m_arvore, options);
    EXPECT_EQ(counts.indexed, 1u);
    EXPECT_TRUE(warned("01/010100/longo.txt", "larger than the limit of 10000 bytes"));
    EXPECT_TRUE(warned("01/010100/manual.pdf", "took longer than the limit of 0 ms"));
    EXPECT_EQ(found("curtas"), (Pages{{2, 1}}));
    EXPECT_EQ(found("primeira"), Pages{});
}

// Lowers SQLite's length limit on every connection opened while it lives, so that a small
// text stands for one over the real limit of a gigabyte.
class LengthLimit final {
public:
    // An auto-extension runs for every connection opened after registration, so the limit must
    // exist before index() opens the catalogue. s_bytes is static because the callback takes no
    // context of its own.
    explicit LengthLimit(int bytes) {
        s_bytes = bytes;
        // The cast fits the plain function pointer type that sqlite3_auto_extension takes; SQLite
        // calls lower back with its full signature.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&lower));
    }
    // Cancelling at scope end gives later connections of the test, such as those of found(), the
    // normal limit.
    ~LengthLimit() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&lower)); }
    LengthLimit(const LengthLimit&) = delete;
    LengthLimit& operator=(const LengthLimit&) = delete;

private:
    static int lower(sqlite3* db, const char**, const sqlite3_api_routines*) {
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, s_bytes);
        return SQLITE_OK;
    }
    static inline int s_bytes = 0;
};

TEST_F(IndexerTest, TextLongerThanTheFileTakesIsSkippedNotStoredEmpty) {
    createCatalogue({{1, "Curto", {}, "curto.txt"},
                     {2, "Longo", {}, "longo.txt"},
                     {3, "Depois", {}, "depois.txt"},
                     {4, "Título", {}, "titulo.txt"}});
    writeDocument("01/010100/curto.txt", "texto curto");
    // At over 3000 bytes this text passes the 2000-byte limit. The document must be skipped rather
    // than stored empty, and the two documents after it must still go in.
    writeDocument("01/010100/longo.txt", "inicial " + std::string(3000, 'y') + " fim");
    writeDocument("01/010100/depois.txt", "texto depois");
    writeDocument("01/010100/titulo.txt", "texto do titulo");
    {
        LengthLimit limit(2000);
        IndexCounts counts = index();
        EXPECT_EQ(counts.indexed, 3u);
        EXPECT_EQ(counts.skipped, 1u);
    }
    EXPECT_TRUE(warned("01/010100/longo.txt", "longer than the catalogue file takes"));
    EXPECT_EQ(found("texto"), (Pages{{1, 1}, {3, 1}, {4, 1}}));
    EXPECT_EQ(found("inicial"), Pages{});
    // No row for document 2 in busca_titulos means nothing of the skipped document was kept, not
    // even its title.
    EXPECT_EQ(test::queryRows(m_catalogue, "SELECT count(*) FROM busca_titulos WHERE rowid = 2"),
              std::vector<std::string>{"0"});
}

// Counts the files opened below a folder while it lives.
class OpenWatch final {
public:
    // IN_NONBLOCK lets opened() drain the pending events and return, instead of waiting for the
    // next one.
    explicit OpenWatch(const std::filesystem::path& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd < 0 || ::inotify_add_watch(m_fd, folder.c_str(), IN_OPEN) < 0)
            throw std::runtime_error("inotify");
    }
    ~OpenWatch() { ::close(m_fd); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // The names of the files opened so far.
    std::set<std::string> opened() {
        // Events have variable length: each takes the fixed header plus len bytes of name, and the
        // buffer is aligned for the header.
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t got;
        // read fails once the queue is empty, which ends the loop. Names gather in m_opened across
        // calls.
        while ((got = ::read(m_fd, buffer, sizeof buffer)) > 0)
            for (char* at = buffer; at < buffer + got;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                // Folders and nameless events are left out, so only files below the watched folder
                // count.
                if (!(event->mask & IN_ISDIR) && event->len > 0)
                    m_opened.insert(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        return m_opened;
    }

private:
    int m_fd;
    std::set<std::string> m_opened;
};

TEST_F(IndexerTest, ReadAheadIsBoundedByBytes) {
    std::vector<TestDocument> documents;
    // Twelve files of 600 KiB (600 << 10 bytes) against a budget of 1 MiB. While the writer is
    // paused, readers can hold one document beyond the first, because two would take 1200 KiB.
    for (int i = 1; i <= 12; ++i) {
        const std::string nome = "grande" + std::to_string(i) + ".txt";
        documents.emplace_back(i, "Grande " + std::to_string(i), std::vector<std::string>{}, nome);
        writeDocument("01/010100/" + nome, std::string(600 << 10, 'a') + " fim");
    }
    createCatalogue(documents);

    OpenWatch watch(m_arvore / "01/010100");
    std::size_t openedWhileWriterWaits = 0;
    IndexOptions options;
    options.threads = 4;
    options.readAheadBytes = 1 << 20;
    options.progress = [&](std::size_t done, std::size_t) {
        // Only the first document pauses the writer. The 500 ms give the four readers time to run
        // as far ahead as the budget lets them.
        if (done != 1)
            return;
        // The writer stops after the first document; the readers may go on only while
        // what they hold stays within the budget: one more document of 600 KB.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        openedWhileWriterWaits = watch.opened().size();
    };
    IndexCounts counts = buildIndex(m_catalogue, m_arvore, options);
    EXPECT_EQ(counts.indexed, 12u);
    // The first document and the one read ahead (a third may have been looked at for its size).
    EXPECT_GE(openedWhileWriterWaits, 2u);
    EXPECT_LE(openedWhileWriterWaits, 3u) << "documents read ahead beyond the bytes allowed";
}

// A tmpfs of the size given, mounted on a folder while it lives (root only).
class SmallDisk final {
public:
    SmallDisk(const std::filesystem::path& folder, int megabytes) : m_folder(folder) {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(megabytes) + "m,mode=0755";
        // Without root, or when the mount fails, reason() says why and the destructor unmounts
        // nothing. MNT_DETACH unmounts even while files are still open there.
        if (::geteuid() != 0)
            m_reason = "mounting a tmpfs needs root";
        else if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            m_reason = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    ~SmallDisk() {
        if (m_reason.empty())
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    const std::string& reason() const { return m_reason; }

    // Writes a file until the disk has no room left.
    void fill() const {
        std::ofstream filler(m_folder / "filler", std::ios::binary);
        const std::string block(1 << 16, 'f');
        // 64 KiB blocks are flushed one by one, so the stream fails as soon as the disk is full
        // and the loop ends.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }

private:
    std::filesystem::path m_folder;
    std::string m_reason;
};

// The new index is committed in batches: a disk that fills up between two of them, so
// that rolling back the second gives no room back, must not keep the first.
TEST_F(IndexerTest, ADiskThatFillsUpKeepsNoUnfinishedTables) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    SmallDisk disk(m_dir.path() / "disk", 32);
    ASSERT_TRUE(disk.reason().empty()) << disk.reason();
    m_catalogue = m_dir.path() / "disk" / "dbqelmcd.swd";
    std::vector<TestDocument> documents;
    // Every document points at the same small file. This gives enough documents to need a second
    // batch after the first 20,000 rows.
    for (int i = 1; i <= 10100; ++i)
        documents.emplace_back(i, "Nota " + std::to_string(i), std::vector<std::string>{}, "nota.txt");
    createCatalogue(documents);
    writeDocument("01/010100/nota.txt", "alvenaria");

    IndexOptions options;
    options.progress = [&](std::size_t done, std::size_t) {
        if (done == 10050) // the first batch of 20,000 rows is committed
            disk.fill();
    };
    EXPECT_THROW(buildIndex(m_catalogue, m_arvore, options), sqlite::Error);
    // The filler is removed so that the disk has room again before the catalogue is opened for the
    // checks.
    std::filesystem::remove(m_dir.path() / "disk" / "filler");
    // No busca table may be left, neither from the committed first batch nor from the failed
    // second one.
    EXPECT_EQ(test::queryRows(m_catalogue, "SELECT name FROM sqlite_schema WHERE name LIKE 'busca%'"),
              std::vector<std::string>{});
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.path() / "disk"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"dbqelmcd.swd"}) << "no journal, no reserve left";
}

} // namespace
} // namespace qelm::fulltext
