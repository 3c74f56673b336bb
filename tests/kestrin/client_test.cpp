// kestrin.so through the component runtime: registration, the unattended
// batch over SQLite, single documents, and office workers that die or hang.

#include "kestrine2e.h"

#include <registry/key.h>

namespace kestrintest {
namespace {

using qelm::registry::HKEY_CLASSES_ROOT;
using qelm::registry::Key;

std::string defaultOf(const std::string& key) { return Key::open(HKEY_CLASSES_ROOT, key).text("").value_or("<none>"); }

class KestrinClient : public KestrinClientTest {
protected:
    std::string sqliteServer() const { return (folder() / "authoring").string(); }
    SampleBatch makeSqliteSample() {
        qelm::authoring::CreateDatabase(sqliteServer(), "usrelm", "tavrok", "orvet");
        return makeSample(sqliteServer());
    }
};

TEST_F(KestrinClient, RegistersItsIdentities) {
    const std::string clsid = "{E47D696C-BBB6-4063-BE7C-DECBC80C3A9B}";
    EXPECT_EQ(defaultOf("CLSID\\" + clsid + "\\InprocServer32"), fs::canonical(kKestrin).string());
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32").text("ThreadingModel"),
              "Apartment");
    EXPECT_EQ(defaultOf("CLSID\\" + clsid + "\\ProgID"), "kestrin.clscpdf");
    EXPECT_EQ(defaultOf("kestrin.clscpdf\\CLSID"), clsid);
    EXPECT_EQ(defaultOf("Interface\\{4AA39D9C-52ED-440A-8433-3A3617A6252B}"), "_clscpdf");
    EXPECT_EQ(defaultOf("TypeLib\\{9DEEF95A-210F-4129-B661-8B2DF54D1584}\\1.0"),
              "Modulo de Conversão de DOC, XLS e CDR para PDF");
    const ProgramRun unregistered = runProgram(kRegsvr32, {"/s", "/u", kKestrin});
    EXPECT_EQ(unregistered.exitCode, 0);
    EXPECT_FALSE(Key::open(HKEY_CLASSES_ROOT, "CLSID\\" + clsid).isOpen());
    EXPECT_NE(qelmcom({"ConvertToPDFBatch"}).exitCode, 0) << "no longer creatable";
}

TEST_F(KestrinClient, UnattendedBatchOverSqlite) {
    const SampleBatch sample = makeSqliteSample();
    const ProgramRun run = qelmcom({"ConvertToPDFBatch"});
    expectSampleConverted(sqliteServer(), sample, run);
    // A second run finds the same failures still pending and the home pages flagged "0" again.
    const ProgramRun again = qelmcom({"ConvertToPDFBatch"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("---> " + sample.homeTarget("inicio.pdf") + " 1"), std::string::npos);
    EXPECT_NE(again.out.find("\n3/4\n"), std::string::npos) << again.out;
}

TEST_F(KestrinClient, BatchWithoutServerEndsSaying) {
    const ProgramRun run = qelmcom({"ConvertToPDFBatch"});
    EXPECT_EQ(run.exitCode, 0) << "the run traps its errors";
    EXPECT_EQ(run.out, "Aguarde, iniciando processo de conversão.\n\n");
    EXPECT_NE(run.err.find("kestrin: the batch run ended on error"), std::string::npos) << run.err;
}

TEST_F(KestrinClient, ConvertToPdfFile) {
    for (const char* name : {"Memo.doc", "PLANILHA.XLS"}) {
        SCOPED_TRACE(name);
        const std::string source = (folder() / "in" / name).string();
        const std::string target = (folder() / "out" / (std::string(name) + ".pdf")).string();
        plainDocument(source);
        fs::create_directories(folder() / "out");
        const ProgramRun run = qelmcom({"ConvertToPDFFile", source, target});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "\n" + source + "\n" + target + "\n") << "neither argument is changed";
        EXPECT_TRUE(isCompletePdf(target));
    }
    EXPECT_TRUE(namesIn(printerFolder()).empty());
}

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
    plainDocument(folder() / "in" / "notes.txt");
    plainDocument(folder() / "in" / "memo.doc");
    fs::create_directories(folder() / "out");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ProgramRun run = qelmcom({"ConvertToPDFFile", c.source, c.target});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "\n" + c.source + "\n" + c.target + "\n");
        EXPECT_FALSE(fs::exists(c.target));
    }
}

TEST_F(KestrinClient, WorkerThatDiesIsReplacedThroughError462) {
    const SampleBatch sample = makeSqliteSample();
    // Each worker answers a document's three requests and the next one's
    // opening, and dies while printing it: the second Word and the second
    // Excel document each lose their worker half-way and are done by a new one.
    ::setenv("QELM_OFFICE_FAULT", "die-after:4", 1);
    expectSampleConverted(sqliteServer(), sample, qelmcom({"ConvertToPDFBatch"}), withRecoveryAfter({"0/6", "1/6"}));
}

TEST_F(KestrinClient, WorkerThatHangsIsBounded) {
    const SampleBatch sample = makeSqliteSample();
    // The same, with workers that stop answering instead: each call is bounded.
    ::setenv("QELM_OFFICE_FAULT", "hang-after:4", 1);
    ::setenv("QELM_OFFICE_TIMEOUT", "2", 1);
    expectSampleConverted(sqliteServer(), sample, qelmcom({"ConvertToPDFBatch"}), withRecoveryAfter({"0/6", "1/6"}));
}

TEST_F(KestrinClient, ErrorAfterARecoveryEndsTheRun) {
    const SampleBatch sample = makeSqliteSample();
    // The Word worker dies at the opening of the second document and its
    // replacement at the missing one's: that call has used its one recovery,
    // so the opening's own failure ends the run, as any run error does.
    ::setenv("QELM_OFFICE_FAULT", "die-after:3", 1);
    const ProgramRun run = qelmcom({"ConvertToPDFBatch"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(sample.rows()[2].source + "\t\t\t ---> " + sample.target("0102ab/0405cd/cd0201.pdf") +
                           " 1\r\n" + sample.rows()[3].source + "\t\t\t ---> " +
                           sample.target("010203/040506/cd0202.pdf") + "\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("kestrin: the batch run ended on error 1004"), std::string::npos) << run.err;
    qelm::authoring::Connection connection;
    connection.Connect(sqliteServer(), "usrelm", "tavrok");
    connection.SelectDatabase("orvet");
    EXPECT_EQ(sample.flags(connection), (std::vector<std::string>{"1", "0", "1", "0", "0", "0", "1"}))
        << "documents converted before the error keep their '1'";
}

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

} // namespace
} // namespace kestrintest
