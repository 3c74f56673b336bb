// The real worker: documents written by LibreOffice at test time, printed and published through it.
#include "officetestsupport.h"

#include <office/drawapplication.h>
#include <office/excelapplication.h>
#include <office/officeerror.h>
#include <office/pdffile.h>
#include <office/wordapplication.h>
#include <testsupport/missingtool.h>
#include <testsupport/officedocuments.h>
#include <testsupport/pdftext.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

namespace qelm::office::testing {
namespace {

using qelm::testing::programOnPath;
using qelm::testing::readPdfText;

// The fixture for runs against a real LibreOffice. The suite setup runs once per process and
// stores in the static fields whether soffice is usable and where the shared documents are. SetUp
// then turns either lack into a missing-tool report or a skip before any test body runs.
class OfficeLibreOfficeTest : public TempRootTest {
public:
    static void SetUpTestSuite() {
        const std::string install = WorkerSettings::defaultInstallPath();
        // LibreOffice counts as installed only when soffice is on PATH and the default install
        // path holds one of the two libraries. Documents are written only in that case.
        s_installed = programOnPath("soffice") && (std::filesystem::exists(install + "/libmergedlo.so") ||
                                                   std::filesystem::exists(install + "/libsofficeapp.so"));
        if (!s_installed)
            return;
        s_documents = documentsFolder();
        if (s_documents.empty())
            s_missing = "soffice could not write the test documents";
    }

protected:
    // The Word and Excel documents, written by LibreOffice once per build tree (each test
    // runs in a process of its own) and kept in the test's build folder.
    static std::filesystem::path documentsFolder() {
        const std::filesystem::path base = QELM_OFFICE_TEST_BUILD_DIR;
        const std::filesystem::path ready = base / "office-test-documents";
        // Because the folder gets its final name by a single rename, finding PLANILHA.xls in it
        // means the writer that renamed it had already written every document.
        if (std::filesystem::exists(ready / "PLANILHA.xls"))
            return ready;
        // mkdtemp fills in the XXXXXX with a unique name, so test processes running at the same
        // time each write into a folder of their own. If it fails, the empty path makes
        // SetUpTestSuite record a skip reason.
        std::string pattern = (base / "office-test-documents-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return {};
        const std::filesystem::path made = pattern;
        // Two Word documents and one spreadsheet are given as name and content pairs, and an empty
        // result counts as success. The profile folder lives inside the scratch folder and is
        // removed right after writing.
        const bool written = qelm::testing::writeOfficeDocuments(
                                 made, made / "profile",
                                 {{"memorial descritivo ç", "Memorial descritivo\nhello from the word processor\n"},
                                  {"second", "second document\n"}},
                                 {{"PLANILHA", "codigo,descricao\n01,hello from the spreadsheet\n"}})
                                 .empty();
        std::error_code ignored;
        std::filesystem::remove_all(made / "profile", ignored);
        // If another process has already put a non-empty folder in place, the rename fails and the
        // error is ignored. In both outcomes, remove_all then deletes whatever scratch folder is
        // left.
        if (written)
            std::filesystem::rename(made, ready, ignored); // another test process may have been first
        std::filesystem::remove_all(made, ignored);
        // The existence check lets a process that lost the race still use the winner's folder.
        // Failing to write returns an empty path even when the folder exists.
        return written && std::filesystem::exists(ready / "PLANILHA.xls") ? ready : std::filesystem::path();
    }

    void SetUp() override {
        if (!s_installed)
            QELM_MISSING_TOOL("LibreOffice (soffice)", "libreoffice-core libreoffice-writer libreoffice-calc");
        // Documents that could not be written skip the test with their reason, before the
        // temporary root is made.
        if (!s_missing.empty())
            GTEST_SKIP() << s_missing;
        TempRootTest::SetUp();
    }
    void TearDown() override {
        ::unsetenv("QELM_OFFICE_FAULT");
        TempRootTest::TearDown();
    }

    // Only the program is set. Without the "--fake" argument that fakeWorker adds, the worker runs
    // the real LibreOffice backend.
    ApplicationOptions options() const {
        ApplicationOptions result;
        result.worker.program = QELM_OFFICE_WORKER;
        return result;
    }
    std::filesystem::path outFolder() const { return root() / "acrobat" / "PDF Output"; }
    static std::string document(const std::string& name) { return (s_documents / name).string(); }

    static inline bool s_installed = false;
    static inline std::string s_missing;
    static inline std::filesystem::path s_documents;
};

TEST_F(OfficeLibreOfficeTest, WordAndExcelPrintWholePdfsThenTheirLogs) {
    // The watch is made before anything prints, so the order of its names is the order in which
    // the files were finished. Standard output is captured so the check below can show that
    // nothing the office prints ends up on this test's own output.
    FolderWatch watch(outFolder());
    ::testing::internal::CaptureStdout();
    // Both made first, so the two offices start side by side.
    WordApplication word(options());
    ExcelApplication excel(options());
    word.setVisible(false);
    word.setActivePrinter("Acrobat Distiller");
    word.Documents().Open(document("memorial descritivo ç.doc"));
    word.ActiveDocument()->PrintOut();
    word.ActiveDocument()->Close(0);
    excel.Workbooks().Open(document("PLANILHA.xls"));
    excel.ActiveWorkbook()->PrintOut("Acrobat Distiller");
    excel.ActiveWorkbook()->Close(false);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), ""); // the office's chatter never reaches ours

    // The expected names show that a Word PDF takes the "Microsoft Word - " prefix and the
    // document name, while an Excel PDF takes just the workbook name. Each PDF is finished before
    // its log, and Word's pair comes before Excel's because they are printed in that order.
    const std::string wordPdf = "Microsoft Word - memorial descritivo ç.pdf";
    EXPECT_EQ(watch.appeared(), (std::vector<std::string>{wordPdf, "Microsoft Word - memorial descritivo ç.log",
                                                          "PLANILHA.pdf", "PLANILHA.log"}));
    EXPECT_TRUE(isCompletePdf(outFolder() / wordPdf));
    EXPECT_TRUE(isCompletePdf(outFolder() / "PLANILHA.pdf"));
    std::string wordText, excelText;
    // readPdfText may mark the test skipped instead of failing. In that case the text is not
    // checked.
    ASSERT_NO_FATAL_FAILURE(readPdfText(outFolder() / wordPdf, &wordText));
    if (IsSkipped())
        return;
    EXPECT_NE(wordText.find("hello from the word processor"), std::string::npos) << wordText;
    ASSERT_NO_FATAL_FAILURE(readPdfText(outFolder() / "PLANILHA.pdf", &excelText));
    EXPECT_NE(excelText.find("hello from the spreadsheet"), std::string::npos) << excelText;
}

TEST_F(OfficeLibreOfficeTest, ACorelDrawingIsPublishedWithItsText) {
    // The drawing is an optional shared fixture, and its absence skips the test rather than
    // failing it. Publishing writes straight to the given target in folder(), not into the print
    // output folder.
    const std::filesystem::path drawing = std::filesystem::path(QELM_SHARED_FIXTURES) / "drawing.cdr";
    if (!std::filesystem::exists(drawing))
        GTEST_SKIP() << "the shared fixture " << drawing.string() << " is absent";
    DrawApplication draw(options());
    draw.setVisible(false);
    draw.OpenDocument(drawing.string());
    // The PDF settings are set on the active document before PublishToPDF, which is the call that
    // writes the file.
    draw.ActiveDocument()->PDFSettings().setEmbedBaseFonts(true);
    draw.ActiveDocument()->PDFSettings().setPublishRange(kPdfWholeDocument);
    draw.ActiveDocument()->PDFSettings().setBookmarks(true);
    const std::filesystem::path target = folder() / "drawing.pdf";
    draw.ActiveDocument()->PublishToPDF(target.string());
    EXPECT_TRUE(isCompletePdf(target));
    std::string text;
    ASSERT_NO_FATAL_FAILURE(readPdfText(target, &text));
    if (IsSkipped())
        return;
    EXPECT_NE(text.find("hello world 1"), std::string::npos) << text;
}

// A web server on a loopback port that answers every request 404 and keeps its first line.
class LoopbackListener final {
public:
    // The address is zeroed, so bind gets port 0 and the kernel picks a free loopback port, which
    // getsockname then reads back. Any failed step throws before the serving thread exists, so the
    // thread only ever uses a socket that is bound and listening.
    LoopbackListener() : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_socket, 16) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on loopback");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // serve checks m_stop after each poll, which waits at most 100 ms, so join returns soon. The
    // socket is closed only after join, so the thread never polls a closed descriptor.
    ~LoopbackListener() {
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return m_port; }
    // Returns a copy taken under the lock, so the caller can read it while serve keeps adding
    // entries.
    std::vector<std::string> requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    // Each connection is read once, for at most 4096 bytes within 2 seconds. It is answered 404
    // and closed, so every request needs a connection of its own. Only the text before the first
    // '\r' is kept: "GET /imagem.png HTTP/1.1\r\nHost: ..." is stored as "GET /imagem.png
    // HTTP/1.1".
    void serve() {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 100) <= 0)
                continue;
            const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            char buffer[4096];
            pollfd readable{client, POLLIN, 0};
            // When poll times out or fails, got is 0, and when read fails, got is negative. In
            // both cases an empty string is recorded, so even a silent connection counts as a
            // request.
            const ssize_t got = ::poll(&readable, 1, 2000) > 0 ? ::read(client, buffer, sizeof buffer) : 0;
            const std::string request(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request.substr(0, request.find('\r')));
            }
            constexpr std::string_view kAnswer = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            // The reply's result is ignored because the client may already have gone.
            static_cast<void>(::write(client, kAnswer.data(), kAnswer.size()));
            ::close(client);
        }
    }

    int m_socket;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// A web page saved as .doc: LibreOffice opens it as HTML, with its linked images and style sheet.
TEST_F(OfficeLibreOfficeTest, ADocumentNeverMakesTheOfficeReachTheNetwork) {
    // The page links a style sheet, two images, a hyperlink and an iframe, all on this listener.
    // Any fetch made while it is opened or printed would be recorded, and the test expects none.
    LoopbackListener listener;
    const std::string site = "http://127.0.0.1:" + std::to_string(listener.port());
    const std::filesystem::path page = folder() / "pagina.doc";
    std::ofstream(page) << "<html><head><title>Página</title><link rel=\"stylesheet\" href=\"" << site
                        << "/estilo.css\"></head><body><p>hello from the web page</p><img src=\"" << site
                        << "/imagem.png\"><img src=\"" << site
                        << "/com-tamanho.png\" width=\"20\" height=\"20\"><a href=\"" << site
                        << "/ligacao\">ligação</a><iframe src=\"" << site << "/quadro.html\"></iframe></body></html>\n";
    WordApplication word(options());
    word.setActivePrinter("Acrobat Distiller");
    word.Documents().Open(page.string())->PrintOut();
    word.ActiveDocument()->Close(0);
    const std::filesystem::path pdf = outFolder() / "Microsoft Word - pagina.pdf";
    EXPECT_TRUE(isCompletePdf(pdf));
    std::vector<std::string> requests = listener.requests();
    std::string seen;
    for (const std::string& request : requests)
        seen += request + "\n";
    // All recorded request lines are printed, so a failure shows which resources were fetched.
    EXPECT_TRUE(requests.empty()) << "requests that reached the loopback server:\n" << seen;
    std::string text;
    ASSERT_NO_FATAL_FAILURE(readPdfText(pdf, &text));
    if (IsSkipped())
        return;
    EXPECT_NE(text.find("hello from the web page"), std::string::npos) << text;
}

TEST_F(OfficeLibreOfficeTest, AKilledWorkerIs462AndANewObjectConverts) {
    // The first document's load, print and close are answered; the worker dies at the next load.
    ::setenv("QELM_OFFICE_FAULT", "die-after:3", 1);
    // The variable is unset right after construction, and the fault still happens later. So it
    // takes effect when the object starts its worker, and again gets a worker without it.
    WordApplication word(options());
    ::unsetenv("QELM_OFFICE_FAULT");
    word.setActivePrinter("Acrobat Distiller");
    word.Documents().Open(document("memorial descritivo ç.doc"))->PrintOut();
    word.ActiveDocument()->Close();
    try {
        word.Documents().Open(document("second.doc"));
        FAIL() << "the worker should have died";
    } catch (const OfficeError& error) {
        // The dead worker shows up as kServerUnavailable, the 462 in the test name, on the call
        // that would have loaded second.doc.
        EXPECT_EQ(error.number(), kServerUnavailable);
    }
    // A new object starts a new worker. Its output is named as Word prints are, and the log
    // appears next to the PDF.
    WordApplication again(options());
    again.setActivePrinter("Acrobat Distiller");
    again.Documents().Open(document("second.doc"))->PrintOut();
    EXPECT_TRUE(isCompletePdf(outFolder() / "Microsoft Word - second.pdf"));
    EXPECT_TRUE(std::filesystem::exists(outFolder() / "Microsoft Word - second.log"));
}

} // namespace
} // namespace qelm::office::testing
