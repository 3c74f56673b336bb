// The converter with LibreOffice behind its office applications: Word and
// Excel files written by LibreOffice at test time from text and CSV, the
// CorelDRAW drawing of the shared test data, and one batch of real documents.

#include "kestrine2e.h"

#include <authoring/sampledatabase.h>
#include <testsupport/missingtool.h>
#include <testsupport/officedocuments.h>
#include <testsupport/pdftext.h>
#include <testsupport/tempdir.h>

#include <memory>

namespace kestrintest {
namespace {

using qelm::testing::programOnPath;
using qelm::testing::readPdfText;

// Fixture with the real office worker behind the office applications. The suite's Word and Excel
// files are written once, from text and CSV, and shared by every test.
class KestrinLibreOffice : public KestrinClientTest {
protected:
    // The Word and Excel documents, written once for the whole suite.
    static void SetUpTestSuite() {
        // Both soffice on PATH and LibreOffice's program folder are required; without either, the
        // suite writes nothing and each test reports the missing tool.
        s_installed = programOnPath("soffice") && fs::exists("/usr/lib/libreoffice/program");
        if (!s_installed)
            return;
        s_folder = std::make_unique<qelm::testing::TempDir>("qelm-kestrin-lo");
        s_made = s_folder->path();
        // An empty path means no temporary folder was made, which is recorded as the reason to
        // skip.
        if (s_made.empty()) {
            s_missing = "no temporary folder for the test documents";
            return;
        }
        // Writes memorial and planilha from text and from CSV, with a LibreOffice profile under
        // the same folder. The returned text is empty on success; otherwise it becomes the skip
        // reason.
        const std::string errors = qelm::testing::writeOfficeDocuments(
            s_made, s_made / "profile", {{"memorial", "Memorial descritivo da obra\nFundacoes em concreto armado\n"}},
            {{"planilha", "codigo,descricao,preco\n010101,Escavacao manual,12.50\n"}});
        if (!errors.empty())
            s_missing = "soffice could not write the test documents: " + errors;
    }
    // Releases the suite's folder once every test has run.
    static void TearDownTestSuite() { s_folder.reset(); }

    // The base SetUp runs first, so registration and settings are in place. The real worker
    // replaces the fake one only when the documents exist.
    void SetUp() override {
        KestrinClientTest::SetUp();
        if (!s_installed)
            QELM_MISSING_TOOL("LibreOffice (soffice)", "libreoffice-writer libreoffice-calc libreoffice-draw");
        if (!s_missing.empty())
            GTEST_SKIP() << s_missing;
        useWorker(kWorker);
    }

    // Names the suite's written documents. The cases use "memorial.doc" and "planilha.xls", so
    // writeOfficeDocuments must have added these extensions.
    static fs::path document(const char* name) { return s_made / name; }

    static inline std::unique_ptr<qelm::testing::TempDir> s_folder;
    static inline fs::path s_made;
    static inline bool s_installed = false;
    static inline std::string s_missing;
};

TEST_F(KestrinLibreOffice, WordAndExcelFilesToPdf) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {{"memorial.doc", "Fundacoes em concreto armado"}, {"planilha.xls", "Escavacao manual"}};
    const auto targetOf = [this](const Case& c) { return folder() / (std::string(c.name) + ".pdf"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = qelmcom({"ConvertToPDFFile", document(c.name).string(), targetOf(c).string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // An incomplete PDF ends the test, since reading its text would mean nothing.
        ASSERT_TRUE(isCompletePdf(targetOf(c).string())) << run.err;
    }
    // The texts once every document is converted: without pdftotext only these are skipped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        // readPdfText may skip the test when pdftotext is absent. The check just after it stops
        // the loop, and only the text checks are lost.
        ASSERT_NO_FATAL_FAILURE(readPdfText(targetOf(c), &text));
        if (IsSkipped())
            return;
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
}

TEST_F(KestrinLibreOffice, DrawingToPdf) {
    // The drawing comes from the shared test data and cannot be written here, so its absence skips
    // the test.
    const fs::path drawing = fs::path(QELM_SHARED_FIXTURES) / "drawing.cdr";
    if (!fs::exists(drawing))
        GTEST_SKIP() << "no CorelDRAW drawing at " << drawing.string()
                     << " (the shared test data beside the project); no open tool writes one";
    const std::string target = (folder() / "drawing.pdf").string();
    const ProgramRun run = qelmcom({"ConvertToPDFFile", drawing.string(), target});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(isCompletePdf(target)) << run.err;
    std::string text;
    ASSERT_NO_FATAL_FAILURE(readPdfText(target, &text));
    if (IsSkipped())
        return;
    EXPECT_NE(text.find("hello world 1"), std::string::npos) << text;
}

TEST_F(KestrinLibreOffice, UnattendedBatchOfRealDocuments) {
    const std::string server = (folder() / "authoring").string();
    qelm::authoring::CreateDatabase(server, "usrelm", "tavrok", "orvet");
    // Copies a real document in place of each plain one: a ".doc" or ".DOC" source gets the Word
    // file, and every other extension (".Doc" included) gets the spreadsheet.
    const SampleBatch sample = makeSample(server, [](const fs::path& file) {
        const std::string kind = file.extension().string();
        fs::copy_file(kind == ".doc" || kind == ".DOC" ? document("memorial.doc") : document("planilha.xls"), file);
    });
    expectSampleConverted(server, sample, qelmcom({"ConvertToPDFBatch"}));
}

} // namespace
} // namespace kestrintest
