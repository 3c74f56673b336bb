/*
 * Exercises the Word, Excel and Draw application classes against a fake worker inside a temporary
 * root. It checks the names and arrival order of files in the output folder, printer-name
 * matching, shared workers, errors after quit or worker death, and the PDF settings and
 * output-naming helpers.
 */
#include "officetestsupport.h"

#include <office/drawapplication.h>
#include <office/excelapplication.h>
#include <office/officeerror.h>
#include <office/pdffile.h>
#include <office/wordapplication.h>

#include <csignal>

namespace qelm::office::testing {
namespace {

class OfficeApplicationsTest : public TempRootTest {
protected:
    // The output folder lies under the test root, and the shared-worker field is null, so each
    // application starts its own worker.
    ApplicationOptions options() const { return ApplicationOptions{fakeWorker(), outFolder(), nullptr}; }
    std::filesystem::path outFolder() const { return root() / "acrobat" / "PDF Output"; }

    // Returns the number of the OfficeError a call throws, or 0 when it returns normally; other
    // exceptions propagate.
    template <class Call> static int errorOf(Call&& call) {
        try {
            call();
        } catch (const OfficeError& error) {
            return error.number();
        }
        return 0;
    }
};

TEST_F(OfficeApplicationsTest, WordPrintsThePdfThenTheLogUnderTheJobsName) {
    const std::string source = writeFile("docs/memorial.doc", "memorial").string();
    // The watch records names in the order they appear, so the PDF must appear before the log.
    FolderWatch watch(outFolder());
    WordApplication word(options());
    word.setVisible(false);
    word.setActivePrinter("Acrobat Distiller");
    word.Documents().Open(source);
    word.ActiveDocument()->PrintOut();
    word.ActiveDocument()->Close(0);

    EXPECT_EQ(watch.appeared(),
              (std::vector<std::string>{"Microsoft Word - memorial.pdf", "Microsoft Word - memorial.log"}));
    EXPECT_EQ(namesIn(outFolder()),
              (std::vector<std::string>{"Microsoft Word - memorial.log", "Microsoft Word - memorial.pdf"}));
    EXPECT_TRUE(isCompletePdf(outFolder() / "Microsoft Word - memorial.pdf"));
    // The log must mention the source file's path.
    EXPECT_NE(readFile(outFolder() / "Microsoft Word - memorial.log").find(source), std::string::npos);
    EXPECT_EQ(word.Documents().Count(), 0);
}

TEST_F(OfficeApplicationsTest, ExcelPrintsToTheNamedPrinterUnderTheWorkbooksName) {
    FolderWatch watch(outFolder());
    ExcelApplication excel(options());
    excel.Workbooks().Open(writeFile("PLANILHA.XLS", "a,b").string());
    excel.ActiveWorkbook()->PrintOut("Acrobat Distiller");
    excel.ActiveWorkbook()->Close(false);

    // The workbook's own name, not a prefixed title, names the output, with its .XLS extension
    // replaced by .pdf.
    EXPECT_EQ(watch.appeared(), (std::vector<std::string>{"PLANILHA.pdf", "PLANILHA.log"}));
    EXPECT_TRUE(isCompletePdf(outFolder() / "PLANILHA.pdf"));
    EXPECT_EQ(excel.ActivePrinter(), "Acrobat Distiller");
}

TEST_F(OfficeApplicationsTest, ApplicationsSharingAWorkerUseOneProcessAndAreLostTogether) {
    ApplicationOptions shared = options();
    // One supervisor is made up front and handed to all three applications, so they must all use
    // its single process.
    shared.sharedWorker = std::make_shared<WorkerSupervisor>(fakeWorker());
    shared.sharedWorker->waitUntilReady();
    const pid_t pid = shared.sharedWorker->workerPid();
    WordApplication word(shared);
    ExcelApplication excel(shared);
    DrawApplication draw(shared);
    word.setActivePrinter(kPdfPrinterName);
    // One private folder means the applications started no workers of their own.
    EXPECT_EQ(namesIn(tmp()).size(), 1u) << "one worker's private folder";

    word.Documents().Open(writeFile("memo.doc", "m").string());
    excel.Workbooks().Open(writeFile("conta.xls", "c").string());
    word.ActiveDocument()->PrintOut();
    excel.ActiveWorkbook()->PrintOut(kPdfPrinterName);
    EXPECT_TRUE(isCompletePdf(outFolder() / "Microsoft Word - memo.pdf"));
    EXPECT_TRUE(isCompletePdf(outFolder() / "conta.pdf"));
    EXPECT_EQ(word.worker().workerPid(), pid);
    EXPECT_EQ(excel.worker().workerPid(), pid);

    ::kill(pid, SIGKILL);
    // Killing the worker directly makes the next call from every application fail with
    // kServerUnavailable, even Draw's, which had not used it yet.
    EXPECT_EQ(errorOf([&] { word.ActiveDocument()->PrintOut(); }), kServerUnavailable);
    EXPECT_EQ(errorOf([&] { excel.ActiveWorkbook()->PrintOut(kPdfPrinterName); }), kServerUnavailable);
    EXPECT_EQ(errorOf([&] { draw.OpenDocument(writeFile("planta.cdr", "d").string()); }), kServerUnavailable);
}

TEST_F(OfficeApplicationsTest, OnlyThePdfPrinterPrints) {
    struct Case {
        std::string printer;
        bool prints;
    };
    // Matching ignores case but not extra text: an empty name, another printer or a name with a
    // port suffix fails with kApplicationError and writes no PDF.
    const Case cases[] = {{"Acrobat Distiller", true},
                          {"acrobat distiller", true},
                          {"", false},
                          {"HP LaserJet 4", false},
                          {"Acrobat Distiller on LPT1:", false}};
    WordApplication word(options());
    word.Documents().Open(writeFile("carta.doc", "c").string());
    for (const Case& c : cases) {
        // Emptied before each case so that a PDF from an earlier case cannot satisfy the check.
        std::filesystem::remove_all(outFolder());
        word.setActivePrinter(c.printer);
        EXPECT_EQ(errorOf([&] { word.ActiveDocument()->PrintOut(); }), c.prints ? 0 : kApplicationError) << c.printer;
        EXPECT_EQ(std::filesystem::exists(outFolder() / "Microsoft Word - carta.pdf"), c.prints) << c.printer;
    }
    ExcelApplication excel(options());
    excel.Workbooks().Open(writeFile("conta.xls", "c").string());
    EXPECT_EQ(errorOf([&] { excel.ActiveWorkbook()->PrintOut("HP LaserJet 4"); }), kApplicationError);
    EXPECT_FALSE(std::filesystem::exists(outFolder() / "conta.pdf"));
}

TEST_F(OfficeApplicationsTest, TheDefaultOutputFolderIsBesideTheReader) {
    // With no output folder given, output goes to acrobat/PDF Output under the root, the same
    // place outFolder() names.
    WordApplication word(ApplicationOptions{fakeWorker(), {}, nullptr});
    word.setActivePrinter("Acrobat Distiller");
    word.Documents().Open(writeFile("nota.doc", "n").string())->PrintOut();
    EXPECT_TRUE(isCompletePdf(root() / "acrobat" / "PDF Output" / "Microsoft Word - nota.pdf"));
    EXPECT_TRUE(std::filesystem::exists(root() / "acrobat" / "PDF Output" / "Microsoft Word - nota.log"));
}

TEST_F(OfficeApplicationsTest, ActiveDocumentFollowsOpenAndClose) {
    WordApplication word(options());
    EXPECT_EQ(errorOf([&] { word.ActiveDocument(); }), kNoDocumentOpen);
    const auto first = word.Documents().Open(writeFile("one.doc", "1").string());
    const auto second = word.Documents().Open(writeFile("two.doc", "2").string());
    // The most recently opened document is active; closing it makes the earlier one active again,
    // and the closed object then reports kObjectDeleted.
    EXPECT_EQ(word.ActiveDocument()->Name(), "two.doc");
    second->Close();
    EXPECT_EQ(word.ActiveDocument()->Name(), "one.doc");
    EXPECT_EQ(errorOf([&] { second->PrintOut(); }), kObjectDeleted);
    first->Close();
    EXPECT_EQ(errorOf([&] { word.ActiveDocument(); }), kNoDocumentOpen);
    // A missing file is the application's error; the application goes on.
    EXPECT_EQ(errorOf([&] { word.Documents().Open((folder() / "missing.doc").string()); }), kApplicationError);
    EXPECT_EQ(word.Documents().Open(writeFile("three.doc", "3").string())->Name(), "three.doc");
}

TEST_F(OfficeApplicationsTest, AfterQuitEverythingIs462) {
    ExcelApplication excel(options());
    const auto workbook = excel.Workbooks().Open(writeFile("a.xls", "a").string());
    // After Quit, both the application and the objects obtained before it fail with
    // kServerUnavailable.
    excel.Quit();
    EXPECT_EQ(errorOf([&] { excel.Workbooks().Open(writeFile("b.xls", "b").string()); }), kServerUnavailable);
    EXPECT_EQ(errorOf([&] { excel.ActiveWorkbook(); }), kServerUnavailable);
    EXPECT_EQ(errorOf([&] { workbook->PrintOut("Acrobat Distiller"); }), kServerUnavailable);

    // A Draw document that outlives its application also fails with kServerUnavailable.
    std::shared_ptr<DrawDocument> orphan;
    {
        DrawApplication draw(options());
        orphan = draw.OpenDocument(writeFile("d.cdr", "d").string());
    }
    EXPECT_EQ(errorOf([&] { orphan->PublishToPDF((folder() / "d.pdf").string()); }), kServerUnavailable);
}

TEST_F(OfficeApplicationsTest, DrawingPublishesToTheGivenFileWithItsSettings) {
    // The target already holds an older file, so publishing must replace it.
    const std::filesystem::path target = writeFile("out/drawing.pdf", "an older file");
    DrawApplication draw(options());
    draw.setVisible(false);
    draw.OpenDocument(writeFile("drawing.cdr", "d").string());
    draw.ActiveDocument()->PDFSettings().setEmbedBaseFonts(true);
    draw.ActiveDocument()->PDFSettings().setPublishRange(kPdfWholeDocument);
    draw.ActiveDocument()->PDFSettings().setBookmarks(true);
    draw.ActiveDocument()->PublishToPDF(target.string());

    EXPECT_TRUE(isCompletePdf(target));
    const std::string written = readFile(target);
    // The written file must carry the export options text: the bookmark setting has to reach it,
    // and the whole-document range must leave PageRange out.
    EXPECT_NE(written.find("\"ExportBookmarks\":{\"type\":\"boolean\",\"value\":\"true\"}"), std::string::npos);
    EXPECT_EQ(written.find("PageRange"), std::string::npos);
    // No staging folder or other file may remain beside the target.
    EXPECT_EQ(namesIn(target.parent_path()), std::vector<std::string>{"drawing.pdf"});
    EXPECT_FALSE(std::filesystem::exists(outFolder())); // publishing is not printing: no log
    EXPECT_EQ(draw.DocumentCount(), 1);                 // the drawing stays open

    // 3 is not an accepted publish range, and writing into a folder that does not exist is the
    // application's error.
    EXPECT_EQ(errorOf([&] { draw.ActiveDocument()->PDFSettings().setPublishRange(3); }), kInvalidArgument);
    EXPECT_EQ(errorOf([&] { draw.ActiveDocument()->PublishToPDF((folder() / "nowhere" / "x.pdf").string()); }),
              kApplicationError);
}

TEST(OfficePdfSettingsTest, ThePageRangeLimitsTheExportToTheCurrentPage) {
    PdfSettings settings;
    // By default the page range is limited to page 1; the whole-document range drops PageRange,
    // leaving the two boolean options.
    EXPECT_NE(settings.exportOptions().find("\"PageRange\":{\"type\":\"string\",\"value\":\"1\"}"), std::string::npos);
    settings.setPublishRange(kPdfWholeDocument);
    EXPECT_EQ(settings.exportOptions(), "{\"EmbedStandardFonts\":{\"type\":\"boolean\",\"value\":\"false\"},"
                                        "\"ExportBookmarks\":{\"type\":\"boolean\",\"value\":\"false\"}}");
}

TEST(OfficePdfPrinterTest, OutputNamesReplaceTheJobsExtension) {
    // Only a final extension is replaced; a title with no dot, or one like "v1.2 final" whose last
    // dot starts no extension, gets the new extension appended.
    const std::pair<std::string, std::string> cases[] = {
        {"Microsoft Word - memorial.doc", "Microsoft Word - memorial.pdf"},
        {"PLANILHA.XLS", "PLANILHA.pdf"},
        {"a.b.doc", "a.b.pdf"},
        {"Microsoft Word - sem extensão", "Microsoft Word - sem extensão.pdf"},
        {"v1.2 final", "v1.2 final.pdf"},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(PdfPrinter::outputName(title, "pdf"), name) << title;
    // The same rule gives the log its name.
    EXPECT_EQ(PdfPrinter::outputName("Microsoft Word - memorial.doc", "log"), "Microsoft Word - memorial.log");
}

} // namespace
} // namespace qelm::office::testing
