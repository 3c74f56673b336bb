/*
 * Tests of WorkerSupervisor, driven by the fake worker. A parameterised run converts three
 * documents under each fault, given by a switch or by QELM_OFFICE_FAULT. It checks that a document
 * error leaves the worker serving, and that a dead or hung worker becomes lost with
 * kServerUnavailable, its process group gone and a new supervisor still working. Other tests cover
 * recycling after recycleAfter documents, start failures reported as kCannotCreateObject, quit,
 * and errors confined to one document.
 */
#include "officetestsupport.h"

#include <office/officeerror.h>
#include <office/pdffile.h>
#include <office/workersupervisor.h>

#include <csignal>
#include <optional>

namespace qelm::office::testing {
namespace {

// One parameterised run. timeout becomes the worker's callTimeout, failingDocument is an index
// into the test's three names, and errorNumber is the OfficeError number expected from that
// document.
struct RunCase {
    std::string name;
    std::vector<std::string> switches; // for the fake worker
    std::string environmentFault;      // QELM_OFFICE_FAULT, or empty
    std::chrono::milliseconds timeout{20000};
    int failingDocument = -1; // which of the three documents fails, -1: none
    int errorNumber = 0;
};

// gtest prints a parameter through this, so failure messages show just the case name and not the
// whole struct.
void PrintTo(const RunCase& run, std::ostream* out) {
    *out << run.name;
}

struct Failure {
    int document = -1;
    int number = 0;
};

class OfficeSupervisorRunTest : public TempRootTest, public ::testing::WithParamInterface<RunCase> {
protected:
    void TearDown() override {
        ::unsetenv("QELM_OFFICE_FAULT");
        TempRootTest::TearDown();
    }

    // Converts documents one after another, as the converter does; stops at the first error.
    std::optional<Failure> convert(WorkerSupervisor& worker, const std::vector<std::string>& names) {
        for (int i = 0; i < static_cast<int>(names.size()); ++i) {
            try {
                const int document = worker.open(writeFile(names[i] + ".doc", "text").string());
                worker.saveAsPdf(document, (folder() / (names[i] + ".pdf")).string());
                worker.close(document);
            } catch (const OfficeError& error) {
                return Failure{i, error.number()};
            }
        }
        return std::nullopt;
    }
};

TEST_P(OfficeSupervisorRunTest, ConvertsOrFailsAsTheWorkerDoes) {
    const RunCase& run = GetParam();
    if (!run.environmentFault.empty())
        ::setenv("QELM_OFFICE_FAULT", run.environmentFault.c_str(), 1);
    WorkerSettings settings = fakeWorker(run.switches);
    settings.callTimeout = run.timeout;
    WorkerSupervisor worker(settings);
    // The pid is taken before any conversion so that, once the worker is lost, the test can check
    // that its process and its process group are gone.
    const pid_t pid = worker.workerPid();
    ASSERT_GT(pid, 0);

    const std::vector<std::string> names{"first", "second bad", "third"};
    const std::optional<Failure> failure = convert(worker, names);

    if (run.failingDocument < 0) {
        EXPECT_FALSE(failure.has_value());
        for (const std::string& name : names)
            EXPECT_TRUE(isCompletePdf(folder() / (name + ".pdf"))) << name;
        return;
    }
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->document, run.failingDocument);
    EXPECT_EQ(failure->number, run.errorNumber);
    // kApplicationError, as in FailsToLoad, is a document error. Every kServerUnavailable case
    // goes on to the lost-worker checks below instead.
    if (run.errorNumber != kServerUnavailable) {
        // An error of the document leaves the worker serving the next ones.
        EXPECT_FALSE(worker.lost());
        EXPECT_FALSE(convert(worker, {"after"}).has_value());
        EXPECT_TRUE(isCompletePdf(folder() / "after.pdf"));
        return;
    }
    // A lost worker: its process group is gone, every later call is 462, and a new object works.
    EXPECT_TRUE(worker.lost());
    // A negative pid makes kill address the process group whose id is pid. Both calls failing
    // means neither the worker nor anything it started in its group is left.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(::kill(-pid, 0), -1);
    EXPECT_FALSE(worker.failure().empty());
    try {
        worker.ping();
        ADD_FAILURE() << "a lost worker answered";
    } catch (const OfficeError& error) {
        EXPECT_EQ(error.number(), kServerUnavailable);
        EXPECT_STREQ(error.what(), "The remote server machine does not exist or is unavailable");
    }
    // Even a conversion attempted after the loss fails with kServerUnavailable. The lost
    // supervisor does not restart its worker on its own.
    std::optional<Failure> again = convert(worker, {"again"});
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->number, kServerUnavailable);

    ::unsetenv("QELM_OFFICE_FAULT");
    WorkerSupervisor fresh(fakeWorker());
    EXPECT_FALSE(convert(fresh, {"fresh"}).has_value());
    EXPECT_TRUE(isCompletePdf(folder() / "fresh.pdf"));
}

// Counting calls as the DiesMidRun comment does: die-after:1 answers the first load and dies at
// its save, so document 0 fails. hang-after 3 stalls the load of the second document, and the 400
// ms timeout turns that into a lost worker. hang-after:0 stalls the very first call. "--fail-load
// bad" fails only "second bad", with kApplicationError.
INSTANTIATE_TEST_SUITE_P(
    Runs, OfficeSupervisorRunTest,
    ::testing::Values(
        RunCase{"Normal", {}, "", std::chrono::milliseconds(20000), -1, 0},
        // load, save, close of the first document, load of the second; dies printing it.
        RunCase{"DiesMidRun", {"--die-after", "4"}, "", std::chrono::milliseconds(20000), 1, kServerUnavailable},
        RunCase{"DiesByEnvironment", {}, "die-after:1", std::chrono::milliseconds(20000), 0, kServerUnavailable},
        RunCase{"HangsPastTheBound", {"--hang-after", "3"}, "", std::chrono::milliseconds(400), 1, kServerUnavailable},
        RunCase{"HangsByEnvironment", {}, "hang-after:0", std::chrono::milliseconds(400), 0, kServerUnavailable},
        RunCase{"FailsToLoad", {"--fail-load", "bad"}, "", std::chrono::milliseconds(20000), 1, kApplicationError}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

class OfficeSupervisorTest : public TempRootTest {};

// With recycleAfter 2, opening kept, a, b and c makes the supervisor start a second worker and end
// the first. kept still converts afterwards, and the fake writes the source path into every PDF,
// so finding "kept.doc" in kept.pdf shows the document was opened again in the new worker.
TEST_F(OfficeSupervisorTest, ReplacesTheWorkerAfterItsDocumentsAndReopensWhatWasOpen) {
    WorkerSettings settings = fakeWorker();
    settings.recycleAfter = 2;
    WorkerSupervisor worker(settings);
    const int kept = worker.open(writeFile("kept.doc", "k").string());
    const pid_t firstPid = worker.workerPid();
    for (const char* name : {"a", "b", "c"}) {
        const int document = worker.open(writeFile(std::string(name) + ".doc", name).string());
        worker.saveAsPdf(document, (folder() / (std::string(name) + ".pdf")).string());
        worker.close(document);
    }
    EXPECT_EQ(worker.workersStarted(), 2);
    EXPECT_NE(worker.workerPid(), firstPid);
    EXPECT_EQ(::kill(firstPid, 0), -1);
    // The document opened in the first worker is opened again in the second.
    worker.saveAsPdf(kept, (folder() / "kept.pdf").string());
    EXPECT_TRUE(isCompletePdf(folder() / "kept.pdf"));
    EXPECT_NE(readFile(folder() / "kept.pdf").find("kept.doc"), std::string::npos);
    worker.close(kept);
}

// A worker program that cannot be run fails inside the constructor, and the error detail names the
// program.
TEST_F(OfficeSupervisorTest, AProgramThatCannotStartIsError429) {
    WorkerSettings settings = fakeWorker();
    settings.program = (folder() / "no-such-worker").string();
    try {
        WorkerSupervisor worker(settings);
        FAIL() << "a missing worker program started";
    } catch (const OfficeError& error) {
        EXPECT_EQ(error.number(), kCannotCreateObject);
        EXPECT_NE(error.detail().find("no-such-worker"), std::string::npos);
    }
}

// The program runs without "--fake", but installPath points at a folder with no office in it. The
// constructor still succeeds, and the failure with its reason comes from whichever of
// waitUntilReady or ping is called first. After that the object is lost, and the second ping gets
// kServerUnavailable.
TEST_F(OfficeSupervisorTest, AnOfficeThatCannotStartIs429WithItsReasonThenTheObjectIsLost) {
    // Whether the first call or the wait for the greeting meets it, the caller
    // learns why LibreOffice did not start.
    const std::pair<const char*, void (*)(WorkerSupervisor&)> firstUses[] = {
        {"waitUntilReady", [](WorkerSupervisor& worker) { worker.waitUntilReady(); }},
        {"ping", [](WorkerSupervisor& worker) { worker.ping(); }},
    };
    for (const auto& [name, use] : firstUses) {
        SCOPED_TRACE(name);
        WorkerSettings settings;
        settings.program = QELM_OFFICE_WORKER;
        settings.installPath = (folder() / "no-office").string();
        WorkerSupervisor worker(settings);
        try {
            use(worker);
            FAIL() << "an office without its program answered";
        } catch (const OfficeError& error) {
            EXPECT_EQ(error.number(), kCannotCreateObject);
            EXPECT_STREQ(error.what(), kCannotCreateObjectText);
            EXPECT_NE(error.detail().find("LibreOffice could not be started from " + settings.installPath),
                      std::string::npos)
                << error.detail();
        }
        try {
            worker.ping();
            FAIL() << "a lost worker answered";
        } catch (const OfficeError& error) {
            EXPECT_EQ(error.number(), kServerUnavailable);
        }
    }
}

// The fake worker's private folder is the only entry in the test's TMPDIR. quit must end the
// process and remove that folder, and any call after quit throws.
TEST_F(OfficeSupervisorTest, QuitEndsTheWorkerAndRemovesItsFolder) {
    WorkerSupervisor worker(fakeWorker());
    worker.ping();
    const pid_t pid = worker.workerPid();
    EXPECT_EQ(namesIn(tmp()).size(), 1u); // the worker's private folder
    worker.quit();
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_TRUE(namesIn(tmp()).empty());
    EXPECT_THROW(worker.open(writeFile("x.doc", "x").string()), OfficeError);
}

// A missing source file, a target folder that does not exist and an unknown document id (document
// + 100) each throw. Closing the real document still works afterwards, and the worker is not lost.
TEST_F(OfficeSupervisorTest, DocumentErrorsAreNot462) {
    WorkerSupervisor worker(fakeWorker());
    const int document = worker.open(writeFile("x.doc", "x").string());
    try {
        worker.open((folder() / "missing.doc").string());
        FAIL() << "a missing file opened";
    } catch (const OfficeError& error) {
        EXPECT_EQ(error.number(), kApplicationError);
        EXPECT_NE(error.detail().find("missing.doc"), std::string::npos);
    }
    // The fake writes nowhere a folder is missing.
    EXPECT_THROW(worker.saveAsPdf(document, (folder() / "no" / "such" / "x.pdf").string()), OfficeError);
    EXPECT_THROW(worker.close(document + 100), OfficeError);
    worker.close(document);
    EXPECT_FALSE(worker.lost());
}

} // namespace
} // namespace qelm::office::testing
