// kestrin.so through the component runtime: registration, the unattended
// batch over SQLite, single documents, and office workers that die or hang.

#include "kestrine2e.h"

#include <registry/key.h>

#include <sstream>

namespace kestrintest {
namespace {

using qelm::registry::HKEY_CLASSES_ROOT;
using qelm::registry::Key;

std::string defaultOf(const std::string& key) {
    return Key::open(HKEY_CLASSES_ROOT, key).text("").value_or("<none>");
}

// Fixture for the tests whose authoring database is SQLite, kept inside the test's own folder.
class KestrinClient : public KestrinClientTest {
protected:
    // For SQLite the server named to the converter is a folder path, here "authoring" under the
    // test folder.
    std::string sqliteServer() const { return (folder() / "authoring").string(); }
    // The database must be created first, because makeSample connects to it, selects "orvet",
    // fills it and then names this server in the DefaultSQLServer setting.
    SampleBatch makeSqliteSample() {
        qelm::authoring::CreateDatabase(sqliteServer(), "usrelm", "tavrok", "orvet");
        return makeSample(sqliteServer());
    }
};

TEST_F(KestrinClient, RegistersItsIdentities) {
    const std::string clsid = "{E47D696C-BBB6-4063-BE7C-DECBC80C3A9B}";
    // The in-process server entry must hold the canonical path of kestrin.so, not the path it was
    // registered from.
    EXPECT_EQ(defaultOf("CLSID\\" + clsid + "\\InprocServer32"), fs::canonical(kKestrin).string());
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32").text("ThreadingModel"), "Apartment");
    EXPECT_EQ(defaultOf("CLSID\\" + clsid + "\\ProgID"), "kestrin.clscpdf");
    EXPECT_EQ(defaultOf("kestrin.clscpdf\\CLSID"), clsid);
    EXPECT_EQ(defaultOf("Interface\\{4AA39D9C-52ED-440A-8433-3A3617A6252B}"), "_clscpdf");
    EXPECT_EQ(defaultOf("TypeLib\\{9DEEF95A-210F-4129-B661-8B2DF54D1584}\\1.0"),
              "Modulo de Conversão de DOC, XLS e CDR para PDF");
    // Unregisters silently: "/s" suppresses messages and "/u" removes the entries again.
    const ProgramRun unregistered = runProgram(kRegsvr32, {"/s", "/u", kKestrin});
    EXPECT_EQ(unregistered.exitCode, 0);
    EXPECT_FALSE(Key::open(HKEY_CLASSES_ROOT, "CLSID\\" + clsid).isOpen());
    // With its CLSID key gone, qelmcom can no longer create the object, so even a batch call
    // fails.
    EXPECT_NE(qelmcom({"ConvertToPDFBatch"}).exitCode, 0) << "no longer creatable";
}

// The first run must meet every expectation of expectSampleConverted. The second run checks what
// the first left behind in the database.
TEST_F(KestrinClient, UnattendedBatchOverSqlite) {
    const SampleBatch sample = makeSqliteSample();
    const ProgramRun run = qelmcom({"ConvertToPDFBatch"});
    expectSampleConverted(sqliteServer(), sample, run);
    // A second run finds the same failures still pending and the home pages flagged "0" again.
    const ProgramRun again = qelmcom({"ConvertToPDFBatch"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    // On the second run the home page is converted again, and its report line ends in " 1".
    EXPECT_NE(again.out.find("---> " + sample.homeTarget("inicio.pdf") + " 1"), std::string::npos);
    EXPECT_NE(again.out.find("\n6/7\n"), std::string::npos) << again.out;
    // Compared with a first run over the same sample (5 converted, 6 failed, 1 ignored, as in the
    // pdfbatch cases below), the same six failures come back and only 2 documents are converted.
    EXPECT_TRUE(again.out.ends_with("\nconvertidos 2, falharam 6, ignorados 1\n\n")) << again.out;
}

// No sample is made, so this test never writes DefaultSQLServer. The batch stops on an error that
// goes to stderr, while stdout holds only the opening line and an all-zero summary.
TEST_F(KestrinClient, BatchWithoutServerEndsSaying) {
    const ProgramRun run = qelmcom({"ConvertToPDFBatch"});
    EXPECT_EQ(run.exitCode, 0) << "the run traps its errors";
    EXPECT_EQ(run.out, "Aguarde, iniciando processo de conversão.\nconvertidos 0, falharam 0, ignorados 0\n\n");
    EXPECT_NE(run.err.find("kestrin: a conversão em lote parou no erro"), std::string::npos) << run.err;
}

// The fake worker accepts any content, so plain text under a Word or Excel name is enough to get a
// PDF.
TEST_F(KestrinClient, ConvertToPdfFile) {
    for (const char* name : {"Memo.doc", "PLANILHA.XLS"}) {
        SCOPED_TRACE(name);
        const std::string source = (folder() / "in" / name).string();
        const std::string target = (folder() / "out" / (std::string(name) + ".pdf")).string();
        plainDocument(source);
        fs::create_directories(folder() / "out");
        const ProgramRun run = qelmcom({"ConvertToPDFFile", source, target});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // qelmcom prints an empty result line and then each argument as the call left it. The
        // source and target must come back exactly as passed.
        EXPECT_EQ(run.out, "\n" + source + "\n" + target + "\n") << "neither argument is changed";
        EXPECT_TRUE(isCompletePdf(target));
    }
    // Neither conversion may leave a file behind in the printer's folder.
    EXPECT_TRUE(namesIn(printerFolder()).empty());
}

// Each case fails differently, yet each must end with exit code 0, both arguments echoed unchanged
// and no target written.
TEST_F(KestrinClient, ConvertToPdfFileFailsQuietly) {
    struct Case {
        const char* why;
        std::string source;
        std::string target;
    } cases[] = {
        {"a missing source", (folder() / "in" / "missing.doc").string(), (folder() / "out" / "a.pdf").string()},
        {"a kind never printed", (folder() / "in" / "notes.txt").string(), (folder() / "out" / "b.pdf").string()},
        {"a target folder that is not there", (folder() / "in" / "memo.doc").string(),
         (folder() / "nofolder" / "c.pdf").string()},
    };
    // notes.txt and memo.doc are written so that the second and third cases fail on the file kind
    // and on the target folder, not on a missing source; missing.doc is never written.
    plainDocument(folder() / "in" / "notes.txt");
    plainDocument(folder() / "in" / "memo.doc");
    // "out" exists, so only the third case's target folder is absent.
    fs::create_directories(folder() / "out");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ProgramRun run = qelmcom({"ConvertToPDFFile", c.source, c.target});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "\n" + c.source + "\n" + c.target + "\n");
        EXPECT_FALSE(fs::exists(c.target));
    }
}

// The documents that meet a lost worker when each worker (shared by the
// three applications of the one slot) answers four document requests: a
// printed document takes three (open, print, close), a missing one one.
std::vector<std::string> documentsMeetingALostWorker(const SampleBatch& sample) {
    // Each string is a status-line label as withRecoveryOf matches it: a counter and a code before
    // the source path. For each label, one extra "Abrindo arquivo para a conversão." line is
    // expected.
    return {"3/14 inicial " + sample.sourcePath("home/Tabela.xls"), "1/10 AB0101 " + sample.sourcePath("docs/Memo.DOC"),
            "3/10 CD0201 " + sample.sourcePath("docs/Planilha.XLS"),
            "10/10 OP0801 " + sample.sourcePath("docs/Depois.xls")};
}

// The fault variable is read by the fake worker that qelmcom starts. TearDown unsets it, so later
// tests get a healthy worker.
TEST_F(KestrinClient, WorkerThatDiesIsReplacedThroughError462) {
    const SampleBatch sample = makeSqliteSample();
    // Each worker dies at its fifth request: the document it was on starts
    // over in a new one, with all three applications.
    ::setenv("QELM_OFFICE_FAULT", "die-after:4", 1);
    // The expected output is the normal status lines, with the opening line repeated for each of
    // the four documents that meet a dead worker. The end state must still be that of an
    // undisturbed run.
    expectSampleConverted(sqliteServer(), sample, qelmcom({"ConvertToPDFBatch"}),
                          withRecoveryOf(sample, documentsMeetingALostWorker(sample)));
}

// Uses the same four documents as the dying case, so a call that passes its bound must be handled
// as a lost worker and started over.
TEST_F(KestrinClient, WorkerThatHangsIsBounded) {
    const SampleBatch sample = makeSqliteSample();
    // The same, with workers that stop answering instead: each call is bounded.
    ::setenv("QELM_OFFICE_FAULT", "hang-after:4", 1);
    ::setenv("QELM_OFFICE_TIMEOUT", "2", 1);
    expectSampleConverted(sqliteServer(), sample, qelmcom({"ConvertToPDFBatch"}),
                          withRecoveryOf(sample, documentsMeetingALostWorker(sample)));
}

// Here the failure follows the one recovery the call is allowed, so the batch stops part-way. The
// checks cover what was written up to that point.
TEST_F(KestrinClient, ErrorAfterARecoveryEndsTheRun) {
    const SampleBatch sample = makeSqliteSample();
    // Each worker dies at its fourth request: the missing document's opening
    // meets a lost worker, and in the new one fails as a missing file does.
    // That call has used its one recovery, so the failure ends the run, as
    // any run error does.
    ::setenv("QELM_OFFICE_FAULT", "die-after:3", 1);
    const ProgramRun run = qelmcom({"ConvertToPDFBatch"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string report = sample.expectedReport();
    // The seventh sample row is the missing document. Its report line ends with the arrow and the
    // cd0202.pdf target.
    const std::string missing = sample.rows()[6].source + "\t\t\t ---> " + sample.target("010203/040506/cd0202.pdf");
    // Cuts the expected report right after that line. For example, if the line ends at character
    // 300 of the report, the first 300 characters are expected, followed by the early summary.
    const std::string upToTheError = report.substr(0, report.find(missing) + missing.size());
    // The summary counts only the documents reached before the error: 4 converted, 3 failed, 1
    // ignored.
    EXPECT_TRUE(run.out.ends_with("\n" + upToTheError + "\nconvertidos 4, falharam 3, ignorados 1\n\n")) << run.out;
    // The error that stopped the run is named on stderr by its number, 1004.
    EXPECT_NE(run.err.find("kestrin: a conversão em lote parou no erro 1004"), std::string::npos) << run.err;
    qelm::authoring::Connection connection;
    connection.Connect(sqliteServer(), "usrelm", "tavrok");
    connection.SelectDatabase("orvet");
    // Eleven flags, read in the sample's order. Only the rows that got "1" before the stop keep
    // it; every row after them keeps "0".
    EXPECT_EQ(sample.flags(connection),
              (std::vector<std::string>{"1", "0", "1", "0", "0", "0", "0", "0", "0", "0", "1"}))
        << "documents converted before the error keep their '1'";
}

// With die-after:0, the worker that replaces the first one dies as well. The second loss within
// one call is not recovered, so the call fails and error 462 reaches qelmcom's caller.
TEST_F(KestrinClient, SecondLostWorkerInOneCallReachesTheCaller) {
    // Every worker dies at its first request: the replacement dies too.
    ::setenv("QELM_OFFICE_FAULT", "die-after:0", 1);
    const std::string source = (folder() / "memo.doc").string();
    plainDocument(source);
    const ProgramRun run = qelmcom({"ConvertToPDFFile", source, (folder() / "memo.pdf").string()});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("462"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder() / "memo.pdf"));
}

// The real worker with a LibreOffice path that does not exist. XDG_RUNTIME_DIR is unset so that
// the final loop can check that no Qt warning about it reaches stderr.
TEST_F(KestrinClient, WithoutLibreOfficeEveryWaySaysWhy) {
    // The real worker, with LibreOffice where it is not.
    useWorker(kWorker);
    ::setenv("QELM_LIBREOFFICE_PATH", "/nonexistent", 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    // Every one of the three runs must pass LibreOffice's reason, with this exact path, through to
    // stderr.
    const std::string reason = "LibreOffice could not be started from /nonexistent";
    const SampleBatch sample = makeSqliteSample();

    // One document: a failed call, error 429 with LibreOffice's reason.
    const std::string source = sample.rows()[0].source;
    const ProgramRun file = qelmcom({"ConvertToPDFFile", source, (folder() / "memo.pdf").string()});
    EXPECT_NE(file.exitCode, 0);
    EXPECT_NE(file.err.find("Error 429"), std::string::npos) << file.err;
    EXPECT_NE(file.err.find(reason), std::string::npos) << file.err;
    EXPECT_FALSE(fs::exists(folder() / "memo.pdf"));

    // A batch ends at once, before the database: nothing is marked " 0".
    const ProgramRun batch = qelmcom({"ConvertToPDFBatch"});
    EXPECT_EQ(batch.exitCode, 0) << "the run traps its errors";
    EXPECT_EQ(batch.out, "Aguarde, iniciando processo de conversão.\nconvertidos 0, falharam 0, ignorados 0\n\n");
    EXPECT_NE(batch.err.find("kestrin: a conversão em lote parou no erro 429"), std::string::npos) << batch.err;
    EXPECT_NE(batch.err.find(reason), std::string::npos) << batch.err;
    // pdfbatch reports the same error through exit code 2, the code used for a run that ended on
    // an error in PdfbatchExitSaysHowTheRunEnded.
    const ProgramRun scheduled = runProgram(kPdfbatch, {});
    EXPECT_EQ(scheduled.exitCode, 2) << scheduled.err;
    EXPECT_NE(scheduled.err.find(reason), std::string::npos) << scheduled.err;

    qelm::authoring::Connection connection;
    connection.Connect(sqliteServer(), "usrelm", "tavrok");
    connection.SelectDatabase("orvet");
    // The pending rows all stay "0" and the last row stays "1", as the sample left them: the batch
    // stopped before touching the database.
    std::vector<std::string> untouched(SampleBatch::kPending, "0");
    untouched.push_back("1");
    EXPECT_EQ(sample.flags(connection), untouched);
    for (const ProgramRun* run : {&file, &batch, &scheduled})
        EXPECT_EQ(run->err.find("XDG_RUNTIME_DIR"), std::string::npos) << "no warning of Qt's: " << run->err;
}

// Each case builds a fresh SQLite database, removing the previous case's folder first, so no flags
// carry over between cases.
TEST_F(KestrinClient, PdfbatchExitSaysHowTheRunEnded) {
    struct Case {
        const char* what;
        bool withServer;
        bool failingRows; // the sample's failing rows stay in
        int exitCode;
        const char* summary;
    } cases[] = {
        {"every pending document converted", true, false, 0, "convertidos 5, falharam 0, ignorados 1"},
        {"some failed", true, true, 1, "convertidos 5, falharam 6, ignorados 1"},
        {"the run ended on an error", false, true, 2, "convertidos 0, falharam 0, ignorados 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove_all(sqliteServer(), ignored);
        const SampleBatch sample = makeSqliteSample();
        qelm::authoring::Connection connection;
        connection.Connect(sqliteServer(), "usrelm", "tavrok");
        connection.SelectDatabase("orvet");
        // Without the rows whose codes fail (including the row with a NULL code), every pending
        // document converts and the exit code is 0.
        if (!c.failingRows)
            connection.Execute("DELETE FROM arquivos WHERE Codigo IN ('KL0601', 'MN0701', 'CD0202', 'EF0301', "
                               "'../../../GH0401') OR Codigo IS NULL");
        // An empty server setting makes the run end on an error before any document, which gives
        // exit code 2.
        setSetting("DefaultSQLServer", c.withServer ? sqliteServer() : "");
        const ProgramRun run = runProgram(kPdfbatch, {});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_TRUE(run.out.ends_with(std::string("\n") + c.summary + "\n")) << run.out;
    }
    // The exit codes for a help request and for an unknown option: 0 and 2.
    EXPECT_EQ(runProgram(kPdfbatch, {"--help"}).exitCode, 0);
    EXPECT_EQ(runProgram(kPdfbatch, {"--unknown"}).exitCode, 2);
}

// Runs the same sample with 1, 2 and 3 workers and requires the same outcome from each. The 40 ms
// delay per PDF makes the workers' documents overlap.
TEST_F(KestrinClient, SeveralWorkersEndAsOneDoes) {
    // Each PDF takes a while, so that the workers' documents overlap.
    useFakeWorker("--delay 40");
    struct Run {
        ProgramRun run;
        std::vector<std::string> flags;
        std::vector<std::string> pdfs;
    };
    // Removes the SQLite folder, the target tree under root()/I and the home folder, so that PDFs
    // and flags left by an earlier run cannot pass for this run's.
    const auto runWith = [&](int workers) {
        setSetting("PDFConvertWorkers", std::to_string(workers));
        std::error_code ignored;
        for (const fs::path& made : {fs::path(sqliteServer()), root() / "I", folder() / "home"})
            fs::remove_all(made, ignored);
        const SampleBatch sample = makeSqliteSample();
        // The flags and PDFs are read only after runProgram has returned, so they show the
        // finished run.
        Run result{runProgram(kPdfbatch, {}), {}, {}};
        qelm::authoring::Connection connection;
        connection.Connect(sqliteServer(), "usrelm", "tavrok");
        connection.SelectDatabase("orvet");
        result.flags = sample.flags(connection);
        for (const std::string& pdf : sample.expectedPdfs())
            result.pdfs.push_back(readFile(pdf));
        // Every run builds its sample from the same paths, so the sample returned from the first
        // run also serves for checking the later ones.
        return std::make_pair(sample, result);
    };
    const auto [sample, one] = runWith(1);
    // The sample's failing rows stay in, so the run exits with 1, as in the "some failed" case.
    EXPECT_EQ(one.run.exitCode, 1) << one.run.err;
    EXPECT_TRUE(one.run.out.ends_with(sample.expectedReport() + SampleBatch::expectedSummary() + "\n")) << one.run.out;
    EXPECT_EQ(one.flags, SampleBatch::expectedFlags());
    for (int workers : {2, 3}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const Run several = runWith(workers).second;
        EXPECT_EQ(several.run.exitCode, one.run.exitCode) << several.run.err;
        EXPECT_TRUE(several.run.out.ends_with(sample.expectedReport() + SampleBatch::expectedSummary() + "\n"))
            << several.run.out;
        EXPECT_EQ(several.flags, one.flags);
        // Compares the PDFs byte for byte, so a target written with another document's PDF would
        // show up here.
        EXPECT_EQ(several.pdfs, one.pdfs) << "each target holds its own document's PDF";
        // Each document's status lines come in its own order, whatever the others do.
        for (const std::string& label : {"1/10 AB0101 " + sample.sourcePath("docs/Memo.DOC"),
                                         "8/10 EF0301 " + sample.sourcePath("docs/notes.txt")}) {
            // Keeps only the lines that begin with the label followed by ": ". rfind at position 0
            // is a prefix test, so a label that appears later in a line is not counted.
            const auto linesOf = [&](const std::string& out) {
                std::vector<std::string> lines;
                std::istringstream in(out);
                for (std::string line; std::getline(in, line);)
                    if (line.rfind(label + ": ", 0) == 0)
                        lines.push_back(line);
                return lines;
            };
            EXPECT_EQ(linesOf(several.run.out), linesOf(one.run.out)) << label;
        }
        EXPECT_TRUE(namesIn(printerFolder()).empty());
    }
}

// The first batch runs in the background with a 300 ms delay per document, so it is still
// converting while the second starts.
TEST_F(KestrinClient, SecondBatchOnOneSqliteDatabaseIsRefused) {
    const SampleBatch sample = makeSqliteSample();
    // The first batch takes a while over each document.
    useFakeWorker("--delay 300");
    BackgroundProgram first(kPdfbatch, {}, folder() / "first");
    ASSERT_TRUE(first.started());
    // The first opening line shows that the first batch has taken the database. Only then is the
    // second one started.
    ASSERT_TRUE(first.waitForOutput("Abrindo arquivo para a conversão.", std::chrono::seconds(60))) << first.out();
    const ProgramRun second = runProgram(kPdfbatch, {});
    // The refusal is an ending on an error, exit code 2, and it comes with the warning on stderr.
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_NE(second.err.find("[Aviso ao Usuário] Outra conversão em lote já está em andamento neste banco de dados."),
              std::string::npos)
        << second.err;
    EXPECT_EQ(second.out.find("Abrindo"), std::string::npos) << "the second converts nothing";
    // Waits for the first batch to end. It must end undisturbed, with the usual exit code 1 and
    // the expected flags.
    const ProgramRun firstRun = first.wait();
    EXPECT_EQ(firstRun.exitCode, 1) << firstRun.err;
    qelm::authoring::Connection connection;
    connection.Connect(sqliteServer(), "usrelm", "tavrok");
    connection.SelectDatabase("orvet");
    EXPECT_EQ(sample.flags(connection), SampleBatch::expectedFlags());
}

} // namespace
} // namespace kestrintest
