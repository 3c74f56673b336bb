// ConvertDocument's attempt cycle, over applications scripted in memory.

#include "kestrintest.h"

#include "errors.h"

#include <com/comerror.h>

#include <mutex>
#include <thread>

namespace kestrintest {
namespace {

// The status lines of a conversion that succeeds at the first attempt, ending with the cleared
// status line.
const std::vector<std::string> kSuccessSteps = {"Abrindo arquivo para a conversão.",
                                                "Verificando a conversão",
                                                "Fechando arquivo.",
                                                "Arquivo convertido.",
                                                "Movendo arquivo para o Destino.",
                                                "Removendo arquivos temporários",
                                                ""};

// Each test gets a temporary root, a printer folder the scripted applications write into, and
// applications already prepared.
class KestrinConvertTest : public TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        registerReader();
        m_script->printerFolder = printerFolder();
        fs::create_directories(printerFolder());
        m_context.applications().prepare();
        // The preparation's own call is dropped, so each test sees only the calls of its
        // conversions.
        m_script->calls.clear();
    }

    std::string source(const std::string& name) {
        writeFile(folder() / "src" / name, "document " + name);
        return (folder() / "src" / name).string();
    }
    std::string target(const std::string& name = "out.pdf") { return (folder() / "dst" / name).string(); }
    bool convert(const std::string& from, const std::string& to,
                 std::chrono::milliseconds logWait = std::chrono::milliseconds(300)) {
        // The target folder exists for every conversion; tests that need a missing folder aim
        // elsewhere.
        fs::create_directories(folder() / "dst");
        return DocumentConverter(m_context, logWait).ConvertDocument(from, to);
    }

    std::shared_ptr<Script> m_script = std::make_shared<Script>();
    RecordingContext m_context{m_script};
};

TEST_F(KestrinConvertTest, WordDocumentPrintedCopiedAndCleanedUp) {
    // An older file at the target checks that the new PDF replaces it.
    writeFile(target(), "an older PDF");
    // Leftovers of an earlier job under the same names go first.
    writeFile(printerFolder() / "Microsoft Word - memo.log", "old log");
    ASSERT_TRUE(convert(source("memo.doc"), target()));
    EXPECT_EQ(readFile(target()), scriptedPdf(source("memo.doc"))) << "an existing target is replaced";
    EXPECT_EQ(m_context.statuses, kSuccessSteps);
    EXPECT_EQ(m_script->calls, (std::vector<std::string>{"printWord " + source("memo.doc")}));
    EXPECT_TRUE(namesIn(printerFolder()).empty()) << "the PDF and its log are removed";
    EXPECT_TRUE(namesIn(folder() / "dst") == std::vector<std::string>{"out.pdf"}) << "no temporary file is left";
}

TEST_F(KestrinConvertTest, KindIsTheLastThreeLettersInAnyCase) {
    ASSERT_TRUE(convert(source("PLANILHA.XLS"), target("a.pdf")));
    ASSERT_TRUE(convert(source("Memo.Doc"), target("b.pdf")));
    EXPECT_EQ(m_script->calls,
              (std::vector<std::string>{"printExcel " + source("PLANILHA.XLS"), "printWord " + source("Memo.Doc")}));
}

TEST_F(KestrinConvertTest, DrawingIsPublishedWithoutWaitingForALog) {
    ASSERT_TRUE(convert(source("planta.cdr"), target()));
    EXPECT_EQ(m_script->calls, (std::vector<std::string>{"publishDrawing " + source("planta.cdr")}));
    std::vector<std::string> steps = kSuccessSteps;
    // With no log to wait for, the verifying step drops out of the expected lines.
    steps.erase(steps.begin() + 1);
    EXPECT_EQ(m_context.statuses, steps);
}

TEST_F(KestrinConvertTest, LogWithoutPdfIsTwoAttemptsThenFalse) {
    // Both attempts end with a log but no PDF.
    m_script->outcomes = {Outcome::LogOnly, Outcome::LogOnly};
    EXPECT_FALSE(convert(source("memo.doc"), target()));
    EXPECT_EQ(m_script->count("printWord " + source("memo.doc")), 2) << "opened and printed twice";
    EXPECT_TRUE(namesIn(printerFolder()).empty()) << "the logs are erased once more before giving up";
    EXPECT_FALSE(fs::exists(target()));
}

TEST_F(KestrinConvertTest, FailedFirstAttemptThenSuccess) {
    // The scripted list runs out after these, so any later print would produce the PDF.
    m_script->outcomes = {Outcome::LogOnly, Outcome::Pdf};
    EXPECT_TRUE(convert(source("memo.doc"), target()));
    EXPECT_EQ(m_script->count("printWord " + source("memo.doc")), 2);
}

TEST_F(KestrinConvertTest, IncompletePdfDoesNotCount) {
    // A PDF cut short, without the %%EOF line of scriptedPdf, must not be accepted even though its
    // log is there.
    m_script->outcomes = {Outcome::Partial, Outcome::Partial};
    EXPECT_FALSE(convert(source("memo.doc"), target()));
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_TRUE(namesIn(printerFolder()).empty());
}

TEST_F(KestrinConvertTest, MissingLogEndsTheAttemptAtTheBound) {
    m_script->outcomes = {Outcome::Nothing, Outcome::Nothing};
    // A 50 ms bound: with no log written, each attempt ends when the wait runs out.
    EXPECT_FALSE(convert(source("memo.doc"), target(), std::chrono::milliseconds(50)));
    EXPECT_EQ(m_script->count("printWord " + source("memo.doc")), 2);
    // Another kind is never printed: the bound ends both its attempts.
    m_context.statuses.clear();
    EXPECT_FALSE(convert(source("notes.txt"), target(), std::chrono::milliseconds(50)));
    // The expected lines hold just the opening and verifying steps, once per attempt.
    EXPECT_EQ(m_context.statuses,
              (std::vector<std::string>{"Abrindo arquivo para a conversão.", "Verificando a conversão",
                                        "Abrindo arquivo para a conversão.", "Verificando a conversão"}));
}

TEST_F(KestrinConvertTest, OtherErrorsReturnFalseAtOnce) {
    // Error 1004 on the first print is not retried.
    m_script->outcomes = {Outcome::Fails};
    EXPECT_FALSE(convert(source("memo.doc"), target()));
    EXPECT_EQ(m_script->calls.size(), 1u) << "no second attempt";
    EXPECT_EQ(m_context.statuses.back(), "Abrindo arquivo para a conversão.") << "the failed step stays shown";
    // A source that is not there fails at its opening.
    EXPECT_FALSE(convert((folder() / "src" / "missing.doc").string(), target()));
}

TEST_F(KestrinConvertTest, CopyIntoAMissingFolderFails) {
    // The PDF is made, but the copy into a folder that does not exist fails at the moving step.
    EXPECT_FALSE(convert(source("memo.doc"), (folder() / "nofolder" / "x.pdf").string()));
    EXPECT_EQ(m_context.statuses.back(), "Movendo arquivo para o Destino.");
    // The converter must not create the missing folder.
    EXPECT_FALSE(fs::exists(folder() / "nofolder"));
}

TEST_F(KestrinConvertTest, FailedConversionLeavesNothingInThePrinterFolder) {
    struct Case {
        const char* why;
        std::deque<Outcome> outcomes;
        std::string target;
        // Only the error after a recovery is expected to reach the caller; the other cases end in
        // false.
        bool reachesTheCaller;
    } cases[] = {
        {"the copy to the target fails", {Outcome::Pdf}, (folder() / "nofolder" / "x.pdf").string(), false},
        {"the document would not close after printing", {Outcome::PdfThenFails}, target(), false},
        {"two logs without a whole PDF", {Outcome::Partial, Outcome::Partial}, target(), false},
        {"an error after the recovery", {Outcome::Lost, Outcome::PdfThenFails}, target(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        m_script->outcomes = c.outcomes;
        bool converted = false;
        bool raised = false;
        try {
            converted = convert(source("memo.doc"), c.target);
        } catch (...) {
            raised = true;
        }
        EXPECT_EQ(raised, c.reachesTheCaller);
        EXPECT_FALSE(converted);
        // Whatever went wrong, neither PDF nor log may stay behind in the printer folder.
        EXPECT_TRUE(namesIn(printerFolder()).empty()) << "left: " << testing::PrintToString(namesIn(printerFolder()));
        EXPECT_FALSE(fs::exists(c.target));
    }
}

TEST_F(KestrinConvertTest, DocumentsOfOneNameConvertedAtOnceEachGetTheirOwnPdf) {
    // Two workers print documents of the same file name from different
    // folders into the one printer folder: each job must end with its own PDF.
    constexpr int kRounds = 15;
    // A 2 ms pause before each outcome widens the window in which the two threads overlap.
    m_script->duringConversion = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    std::vector<std::string> wrong;
    std::mutex wrongMutex;
    const auto worker = [&](const std::string& side) {
        // Each thread has its own context, so status lines are not shared; the script itself is
        // shared behind its mutex.
        RecordingContext context(m_script);
        context.applications().prepare();
        // Both sources are named memo.doc, in src/a and src/b, so their printed PDF and log names
        // collide in the printer folder.
        const std::string from = source(side + "/memo.doc");
        for (int round = 0; round < kRounds; ++round) {
            const std::string to = target(side + std::to_string(round) + ".pdf");
            const bool converted = DocumentConverter(context, std::chrono::seconds(5)).ConvertDocument(from, to);
            // A PDF naming the other side's source means the jobs took each other's files.
            if (!converted || readFile(to) != scriptedPdf(from)) {
                const std::lock_guard lock(wrongMutex);
                wrong.push_back(to);
            }
        }
    };
    fs::create_directories(folder() / "dst");
    std::thread left(worker, "a");
    std::thread right(worker, "b");
    left.join();
    right.join();
    EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
    EXPECT_TRUE(namesIn(printerFolder()).empty());
}

TEST_F(KestrinConvertTest, LostServerIsReplacedOncePerCall) {
    // Error 462 first, then a PDF: one renew is expected between the two prints.
    m_script->outcomes = {Outcome::Lost, Outcome::Pdf};
    EXPECT_TRUE(convert(source("sheet.xls"), target()));
    EXPECT_EQ(m_script->calls, (std::vector<std::string>{"printExcel " + source("sheet.xls"), "renew Excel",
                                                         "printExcel " + source("sheet.xls")}));
    // The recovery does not count as an attempt: a lost server, then two failed attempts.
    m_script->calls.clear();
    // Three outcomes are consumed by three prints, with a single renew after the first.
    m_script->outcomes = {Outcome::Lost, Outcome::LogOnly, Outcome::LogOnly};
    EXPECT_FALSE(convert(source("memo.doc"), target()));
    EXPECT_EQ(m_script->count("printWord " + source("memo.doc")), 3);
    EXPECT_EQ(m_script->count("renew Word"), 1);
}

TEST_F(KestrinConvertTest, AnyErrorAfterTheRecoveryGoesToTheCaller) {
    // Both a second 462 and a 1004 after the recovery must be thrown, not retried.
    for (Outcome second : {Outcome::Lost, Outcome::Fails}) {
        m_script->outcomes = {Outcome::Lost, second};
        try {
            convert(source("memo.doc"), target());
            ADD_FAILURE() << "the second error must reach the caller";
        } catch (...) {
            // The number the caller receives must be the second outcome's.
            EXPECT_EQ(currentError().number, second == Outcome::Lost ? 462 : 1004);
        }
    }
}

TEST_F(KestrinConvertTest, ShortNameFailsBeforeAnyAttempt) {
    // A name of two characters has no three-letter kind; ConverterError comes before any
    // application call.
    EXPECT_THROW(convert(source("ab"), target()), ConverterError);
    EXPECT_TRUE(m_script->calls.empty());
}

TEST_F(KestrinConvertTest, ErrorsKeepTheirNumbersForTheCaller) {
    try {
        try {
            throw qelm::office::OfficeError(462, "gone");
        } catch (...) {
            // The OfficeError number 462 must survive the conversion into a ComError, along with
            // the matching result code.
            rethrowAsComError();
        }
    } catch (const qelm::com::ComError& error) {
        EXPECT_EQ(error.number(), 462);
        EXPECT_EQ(error.result(), qelm::com::errorNumberResult(462));
    }
}

} // namespace
} // namespace kestrintest
