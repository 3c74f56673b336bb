// The converter with LibreOffice behind its office applications: Word and
// Excel files written by LibreOffice at test time from text and CSV, the
// CorelDRAW drawing of the shared test data, and one batch of real documents.

#include "kestrine2e.h"

#include <authoring/sampledatabase.h>

namespace kestrintest {
namespace {

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        if (::access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The text pdftotext finds in a PDF, or nothing when poppler's tools are absent.
std::optional<std::string> pdfText(const fs::path& pdf) {
    if (!onPath("pdftotext"))
        return std::nullopt;
    const ProgramRun run = runProgram("pdftotext", {pdf.string(), "-"});
    return run.exitCode == 0 ? std::optional<std::string>(run.out) : std::nullopt;
}

class KestrinLibreOffice : public KestrinClientTest {
protected:
    // The Word and Excel documents, written once for the whole suite.
    static void SetUpTestSuite() {
        if (!onPath("soffice") || !fs::exists("/usr/lib/libreoffice/program")) {
            s_missing = "LibreOffice is not installed (soffice)";
            return;
        }
        std::string pattern = (fs::temp_directory_path() / "qelm-kestrin-lo-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            s_missing = "no temporary folder for the test documents";
            return;
        }
        s_made = pattern;
        writeFile(s_made / "memorial.txt", "Memorial descritivo da obra\nFundacoes em concreto armado\n");
        writeFile(s_made / "planilha.csv", "codigo,descricao,preco\n010101,Escavacao manual,12.50\n");
        const std::string profile = "-env:UserInstallation=file://" + (s_made / "profile").string();
        const ProgramRun word =
            runProgram("soffice", {profile, "--headless", "--convert-to", "doc:MS Word 97", "--outdir", s_made.string(),
                                   (s_made / "memorial.txt").string()});
        const ProgramRun excel = runProgram("soffice", {profile, "--headless", "--convert-to", "xls", "--outdir",
                                                        s_made.string(), (s_made / "planilha.csv").string()});
        if (!fs::exists(s_made / "memorial.doc") || !fs::exists(s_made / "planilha.xls"))
            s_missing = "soffice could not write the test documents: " + word.err + excel.err;
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        if (!s_made.empty())
            fs::remove_all(s_made, ignored);
    }

    void SetUp() override {
        KestrinClientTest::SetUp();
        if (!s_missing.empty())
            GTEST_SKIP() << s_missing;
        useWorker(kWorker);
    }

    static fs::path document(const char* name) { return s_made / name; }

    static inline fs::path s_made;
    static inline std::string s_missing;
};

TEST_F(KestrinLibreOffice, WordAndExcelFilesToPdf) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {{"memorial.doc", "Fundacoes em concreto armado"}, {"planilha.xls", "Escavacao manual"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = (folder() / (std::string(c.name) + ".pdf")).string();
        const ProgramRun run = qelmcom({"ConvertToPDFFile", document(c.name).string(), target});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        ASSERT_TRUE(isCompletePdf(target)) << run.err;
        if (std::optional<std::string> text = pdfText(target)) {
            EXPECT_NE(text->find(c.text), std::string::npos) << *text;
        }
    }
}

TEST_F(KestrinLibreOffice, DrawingToPdf) {
    const fs::path drawing = fs::path(QELM_SHARED_FIXTURES) / "drawing.cdr";
    if (!fs::exists(drawing))
        GTEST_SKIP() << "no CorelDRAW drawing at " << drawing.string()
                     << " (the shared test data beside the project); no open tool writes one";
    const std::string target = (folder() / "drawing.pdf").string();
    const ProgramRun run = qelmcom({"ConvertToPDFFile", drawing.string(), target});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(isCompletePdf(target)) << run.err;
    if (std::optional<std::string> text = pdfText(target)) {
        EXPECT_NE(text->find("hello world 1"), std::string::npos) << *text;
    }
}

TEST_F(KestrinLibreOffice, UnattendedBatchOfRealDocuments) {
    const std::string server = (folder() / "authoring").string();
    qelm::authoring::CreateDatabase(server, "usrelm", "tavrok", "orvet");
    const SampleBatch sample = makeSample(server, [](const fs::path& file) {
        const std::string kind = file.extension().string();
        fs::copy_file(kind == ".doc" || kind == ".DOC" ? document("memorial.doc") : document("planilha.xls"), file);
    });
    expectSampleConverted(server, sample, qelmcom({"ConvertToPDFBatch"}));
}

} // namespace
} // namespace kestrintest
