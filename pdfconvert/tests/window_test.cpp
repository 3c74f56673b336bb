// The batch window in-process (offscreen): its controls and states, a batch
// run over an SQLite authoring database with scripted office applications,
// its counter and bar, its end and failure paths, the report button and the
// single-document path.

#include "kestrintest.h"
#include <testsupport/kestrin/samplebatch.h>

#include "frmlote.h"

#include <routines/componentapplication.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kestrintest {
namespace {

using qelm::authoring::Connection;

// Each window test runs under its own root with the reader registered, scripted applications in
// place of real ones, an authoring server folder named in the registry, a short log wait and one
// worker.
class KestrinWindowTest : public TempRoot {
protected:
    // onWindowThread and the event calls below go through QCoreApplication::instance(), so the
    // application object is asserted once for the whole suite before any window is made.
    static void SetUpTestSuite() { ASSERT_TRUE(qelm::routines::ensureComponentApplication()); }

    void SetUp() override {
        // The base SetUp must run first, because registerReader and setSetting write into the hive
        // below the QELM_ROOT that it sets.
        TempRoot::SetUp();
        registerReader();
        m_script->printerFolder = printerFolder();
        // The factory captures the shared script by value. Each applications object the window
        // creates, on any worker, therefore records into and obeys the same script the test edits.
        frmLote::setApplicationsFactory([script = m_script] { return std::make_unique<ScriptedApplications>(script); });
        setSetting(kServerValue, server());
        // "0.2" is read as 200 ms, which keeps each run's waits short.
        setSetting(kLogWaitValue, "0.2");
        // One worker unless a test asks for more: the order of what the window shows is then fixed.
        setSetting(kWorkersValue, "1");
        // Sources and home targets lie in the test's folder, and the tree lies below rootPath, the
        // destination root that settings give by default.
        m_sample.emplace(folder() / "sources", folder() / "home", rootPath());
    }
    void TearDown() override {
        // The loaded window, if any, is deleted before the factory is cleared and the root
        // removed. Sending DeferredDelete then runs any deleteLater still pending, so no window
        // outlives the test's folder.
        delete frmLote::loaded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmLote::setApplicationsFactory(nullptr);
        TempRoot::TearDown();
    }

    // The SQLite server is a folder inside the test's own directory.
    std::string server() const { return (folder() / "authoring").string(); }
    Connection connect() {
        Connection connection;
        connection.Connect(server(), kUserName, "tavrok");
        connection.SelectDatabase(kDatabaseName);
        return connection;
    }
    SampleBatch& fillSample() {
        // Creates the database, writes every sample source except the missing one with the content
        // "document", then fills the tables. The rows' ids come from this fill, so flags() works
        // only afterwards.
        qelm::authoring::CreateDatabase(server(), kUserName, "tavrok", kDatabaseName);
        m_sample->makeFiles([](const fs::path& file) { writeFile(file, "document"); });
        Connection connection = connect();
        m_sample->fill(connection);
        return *m_sample;
    }
    // Ends in "/", because the sample's target() joins by plain concatenation.
    std::string rootPath() const { return (root() / "I" / "arvore").string() + "/"; }

    std::shared_ptr<Script> m_script = std::make_shared<Script>();
    // Made in SetUp, once the test's folder exists.
    std::optional<SampleBatch> m_sample;
};

int px(int twips) {
    // Converts twips to pixels at 15 twips each, rounding up when the remainder is 8 or more: 6570
    // gives 6577/15 = 438, 8 gives 1 and 7 gives 0.
    return (twips + 7) / 15;
}

// Runs fn on the window's thread and waits for it: a batch's conversions run
// on threads of their own, and the window may be touched only from its own.
void onWindowThread(const std::function<void()>& fn) {
    // A blocking queued call made from the window's own thread would wait on itself forever, so
    // there fn runs directly.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        fn();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::BlockingQueuedConnection);
}

std::vector<std::string> untouchedFlags() {
    // The flags before any run: "0" for each of the six pending rows, then "1" for the row already
    // converted, in row order.
    std::vector<std::string> flags(SampleBatch::kPending, "0");
    flags.push_back("1");
    return flags;
}

TEST_F(KestrinWindowTest, LoadedIdleWithItsControlsInPlace) {
    // load makes the single window and loaded returns it. Loading does not show it.
    frmLote& form = frmLote::load();
    EXPECT_EQ(&form, frmLote::loaded());
    EXPECT_EQ(form.windowTitle().toStdString(), "Conversão em Lote");
    // Sizes are given in twips and compared through px, so 6570 by 3420 twips is 438 by 228
    // pixels.
    EXPECT_EQ(form.size(), QSize(px(6570), px(3420)));
    EXPECT_TRUE(form.windowFlags() & Qt::Tool) << "a tool window, not in the taskbar";
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(form.isVisible());

    // Geometry is relative to each widget's parent. Label1 and Label2 share coordinates because
    // they sit in different frames, and cmdConverter and cmdReport share one place, with Report
    // hidden while idle.
    struct Place {
        QWidget* widget;
        const char* name;
        int left, top, width, height;
    } places[] = {
        {form.Frame1, "Frame1", 120, 120, 6315, 735},
        {form.Label1, "Label1", 120, 300, 6075, 255},
        {form.Frame2, "Frame2", 120, 900, 6315, 735},
        {form.Label2, "Label2", 120, 300, 6075, 255},
        {form.Frame3, "Frame3", 120, 1680, 6315, 1095},
        {form.lblStatus, "lblStatus", 120, 180, 6075, 195},
        {form.Label3, "Label3", 120, 480, 6075, 195},
        {form.pgbProgress, "pgbProgress", 120, 720, 6075, 255},
        {form.cmdConverter, "cmdConverter", 3840, 2940, 1275, 375},
        {form.cmdReport, "cmdReport", 3840, 2940, 1275, 375},
        {form.cmdClose, "cmdClose", 5160, 2940, 1275, 375},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        ASSERT_NE(place.widget, nullptr);
        EXPECT_EQ(place.widget->objectName().toStdString(), place.name);
        EXPECT_EQ(place.widget->geometry(), QRect(px(place.left), px(place.top), px(place.width), px(place.height)));
    }
    EXPECT_EQ(form.Label1->parentWidget(), form.Frame1);
    EXPECT_EQ(form.Label2->parentWidget(), form.Frame2);
    EXPECT_EQ(form.pgbProgress->parentWidget(), form.Frame3);
    EXPECT_EQ(form.Frame1->title().toStdString(), " Origem ");
    EXPECT_EQ(form.Frame2->title().toStdString(), " Destino ");
    EXPECT_TRUE(form.Frame3->title().isEmpty());
    EXPECT_TRUE(form.Label1->alignment() & Qt::AlignRight);
    EXPECT_TRUE(form.Label2->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(form.lblStatus->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(form.Label3->alignment() & Qt::AlignHCenter);
    // The ampersand marks each button's mnemonic letter.
    EXPECT_EQ(form.cmdConverter->text().toStdString(), "&Converter");
    EXPECT_EQ(form.cmdReport->text().toStdString(), "&Relatório");
    EXPECT_EQ(form.cmdClose->text().toStdString(), "&Fechar");
    // Idle: Converter and Close enabled, Report hidden, labels empty.
    EXPECT_TRUE(form.cmdConverter->isEnabled());
    EXPECT_TRUE(form.cmdClose->isEnabled());
    EXPECT_TRUE(form.cmdReport->isHidden());
    for (QLabel* label : {form.Label1, form.Label2, form.lblStatus, form.Label3})
        EXPECT_TRUE(label->text().isEmpty());
    EXPECT_TRUE(form.strReport().empty());
    // lFirstActivate stays true until the window is first activated, as the modal test shows.
    EXPECT_TRUE(form.lFirstActivate());
}

TEST_F(KestrinWindowTest, BatchRunConvertsMarksAndReports) {
    SampleBatch& sample = fillSample();
    // What the window shows while each document is printed.
    std::vector<std::string> counters;
    std::vector<int> bar;
    frmLote& form = frmLote::load();
    // The hook runs on a worker thread while a document is printed. onWindowThread reads the
    // widgets on the window's thread and records what the counter and bar show at that moment.
    m_script->duringConversion = [&] {
        onWindowThread([&] {
            EXPECT_FALSE(form.cmdConverter->isEnabled());
            EXPECT_FALSE(form.cmdClose->isEnabled());
            counters.push_back(form.Label3->text().toStdString());
            bar.push_back(form.pgbProgress->value());
        });
    };
    // click returns only once the batch has ended, so everything below sees the finished run.
    form.cmdConverter->click();

    EXPECT_EQ(form.strReport(), sample.expectedReport());
    Connection connection = connect();
    EXPECT_EQ(sample.flags(connection), SampleBatch::expectedFlags());
    for (const std::string& pdf : sample.expectedPdfs())
        EXPECT_EQ(readFile(pdf).rfind("%PDF-1.4\n% scripted ", 0), 0u) << pdf;
    for (const std::string& pdf : sample.unexpectedPdfs())
        EXPECT_FALSE(fs::exists(pdf)) << pdf;
    for (const std::string& made : sample.expectedFolders())
        EXPECT_TRUE(fs::is_directory(made)) << made;
    // The row whose code climbs out of the root is refused, so no gh0401.pdf appears beside the
    // sources or above the tree.
    EXPECT_FALSE(fs::exists(folder() / "sources" / "docs" / "gh0401.pdf"));
    EXPECT_FALSE(fs::exists(root() / "I" / "gh0401.pdf")) << "nothing is written outside the root";
    EXPECT_TRUE(namesIn(printerFolder()).empty()) << "nothing is left in the printer's folder";

    // Home pages before the count, then each document after the previous ones were counted.
    // (The missing source fails at its opening, the plain text file is never
    // printed, and the bad rows before them are counted without a conversion.)
    EXPECT_EQ(counters, (std::vector<std::string>{"", "", "0/10", "1/10", "8/10"}));
    EXPECT_EQ(bar, (std::vector<int>{0, 0, 0, 1, 8}));
    EXPECT_EQ(form.Label3->text().toStdString(), "9/10");
    // The bar runs from 1 to the pending count plus one, 7 here, and is left at the number
    // handled, 5.
    EXPECT_EQ(form.pgbProgress->minimum(), 1);
    EXPECT_EQ(form.pgbProgress->maximum(), SampleBatch::kPending + 1);
    EXPECT_EQ(form.pgbProgress->value(), SampleBatch::kHandled);
    // The last row shown is the last pending one.
    EXPECT_EQ(form.Label1->text().toStdString(), sample.rows()[9].source);
    EXPECT_EQ(form.Label2->text().toStdString(), sample.target("010203/040508/op0801.pdf"));

    // Finished: Close enabled, Converter disabled for good, Report shown.
    EXPECT_TRUE(form.lblStatus->text().isEmpty());
    EXPECT_TRUE(form.cmdClose->isEnabled());
    EXPECT_FALSE(form.cmdConverter->isEnabled());
    EXPECT_FALSE(form.cmdReport->isHidden());
    EXPECT_TRUE(form.cmdReport->isEnabled());
    // The scripted applications are prepared before the first document and released after the
    // last.
    EXPECT_EQ(m_script->calls.front(), "prepare");
    EXPECT_EQ(m_script->calls.back(), "release");
    EXPECT_EQ(summaryLine(form.lastOutcome()), SampleBatch::expectedSummary());
    // Exit code 1 is a run that finished with failed documents. The error test below expects 2 for
    // a run that ended on an error.
    EXPECT_EQ(exitCodeOf(form.lastOutcome()), 1) << "some documents failed";
}

TEST_F(KestrinWindowTest, SeveralWorkersEndAsOneDoes) {
    struct Result {
        std::string report;
        std::vector<std::string> flags;
        std::string summary;
        std::vector<std::string> pdfs;
    };
    // Each run starts clean: the tree, the home targets and the database are removed and rebuilt,
    // so the same sample is converted from scratch with the given worker count.
    const auto runWith = [&](int workers) {
        setSetting(kWorkersValue, std::to_string(workers));
        std::error_code ignored;
        fs::remove_all(root() / "I", ignored);
        fs::remove_all(folder() / "home", ignored);
        qelm::authoring::DropDatabase(server(), kUserName, "tavrok", kDatabaseName);
        SampleBatch& sample = fillSample();
        // With more than one worker, the two home pages flagged "0" are printed
        // at the same time: each waits here for the other.
        std::mutex mutex;
        std::condition_variable met;
        int arrived = 0;
        bool together = false;
        m_script->duringConversion = [&] {
            std::unique_lock lock(mutex);
            // The first two conversions each count themselves in and wait up to ten seconds for
            // the other, so together is true only if both were in flight at once. With one worker
            // the hook returns at once and together stays false. Conversions after the first two
            // pass straight through.
            if (workers < 2 || arrived >= 2)
                return;
            ++arrived;
            met.notify_all();
            together = met.wait_for(lock, std::chrono::seconds(10), [&] { return arrived == 2; });
        };
        frmLote& form = frmLote::load();
        form.cmdConverter->click();
        // together must be true exactly when more than one worker ran.
        EXPECT_EQ(together, workers > 1) << workers << " workers";
        Result result{form.strReport(), {}, summaryLine(form.lastOutcome()), {}};
        Connection connection = connect();
        result.flags = sample.flags(connection);
        for (const std::string& pdf : sample.expectedPdfs())
            result.pdfs.push_back(readFile(pdf));
        // Close plus the deferred deletes unloads the window, so the next run loads a fresh one.
        // The hook is cleared because it captures this run's locals, which end with the lambda.
        form.cmdClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_script->duringConversion = nullptr;
        return result;
    };
    const Result one = runWith(1);
    EXPECT_EQ(one.report, m_sample->expectedReport());
    EXPECT_EQ(one.flags, SampleBatch::expectedFlags());
    for (int workers : {2, 3}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const Result several = runWith(workers);
        EXPECT_EQ(several.report, one.report);
        EXPECT_EQ(several.flags, one.flags);
        EXPECT_EQ(several.summary, one.summary);
        EXPECT_EQ(several.pdfs, one.pdfs) << "each target holds its own document's PDF";
        EXPECT_TRUE(namesIn(printerFolder()).empty());
    }
    // Over runs of 1, 2 and 3 workers that makes 6 prepares and 6 releases.
    EXPECT_EQ(m_script->count("prepare"), 1 + 2 + 3) << "each worker sets up its own applications";
    EXPECT_EQ(m_script->count("release"), 1 + 2 + 3);
}

TEST_F(KestrinWindowTest, ErrorEndsTheRunAfterTheDocumentsBeforeIt) {
    SampleBatch& sample = fillSample();
    // The spreadsheet's application is lost, and lost again once replaced: the error ends the run.
    m_script->outcomeOf[sample.rows()[2].source] = Outcome::Lost;
    for (int workers : {1, 3}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        setSetting(kWorkersValue, std::to_string(workers));
        Connection connection = connect();
        // Every row but IJ0501 is reset to pending before each round, so the second round repeats
        // the first. "OR Codigo IS NULL" also resets rows with no code, which "<>" alone would
        // skip, since a comparison with NULL is never true.
        connection.Execute("UPDATE arquivos SET PDFConvert='0' WHERE Codigo<>'IJ0501' OR Codigo IS NULL");
        frmLote& form = frmLote::load();
        testing::internal::CaptureStderr();
        form.cmdConverter->click();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("kestrin: a conversão em lote parou no erro 462"), std::string::npos) << err;
        const std::string report = form.strReport();
        const std::string memo = sample.rows()[0].source + "\t\t\t ---> " + sample.target("010203/040506/ab0101.pdf");
        const std::string planilha =
            sample.rows()[2].source + "\t\t\t ---> " + sample.target("0102ab/0405cd/cd0201.pdf");
        // The report ends with the memo's entry marked " 1", followed by the spreadsheet's entry
        // with no mark and no line end, because the run stopped on it.
        EXPECT_TRUE(report.ends_with(memo + " 1\r\n" + planilha)) << "its entry has no mark:\n" << report;
        std::vector<std::string> flags = untouchedFlags();
        // Only row 0, converted before the error, is marked.
        flags[0] = "1";
        EXPECT_EQ(sample.flags(connection), flags) << "nothing after the error is marked";
        EXPECT_TRUE(form.lastOutcome().endedOnError);
        // A run that ends on an error gives exit code 2 and keeps Report hidden.
        EXPECT_EQ(exitCodeOf(form.lastOutcome()), 2);
        EXPECT_TRUE(form.cmdReport->isHidden());
        EXPECT_TRUE(form.cmdClose->isEnabled());
        form.cmdClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(KestrinWindowTest, SecondBatchOnOneSqliteDatabaseIsRefused) {
    SampleBatch& sample = fillSample();
    // Another batch holds the database, as another process's run would.
    const std::string lockFile = batchLockFileFor(server() + "/orvet.db");
    // O_CLOEXEC keeps the descriptor from passing to child processes. The exclusive flock taken
    // here is the one the window's own run needs, so its click is refused with the warning and
    // nothing changes.
    const int other = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    frmLote& form = frmLote::load();
    testing::internal::CaptureStderr();
    form.cmdConverter->click();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[Aviso ao Usuário] Outra conversão em lote já está em andamento neste banco de dados."),
              std::string::npos)
        << err;
    Connection connection = connect();
    EXPECT_EQ(sample.flags(connection), untouchedFlags());
    EXPECT_TRUE(form.strReport().empty());
    EXPECT_TRUE(form.lastOutcome().endedOnError);
    EXPECT_TRUE(form.cmdReport->isHidden());
    EXPECT_TRUE(form.cmdClose->isEnabled());
    form.cmdClose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Once the other batch has ended, a batch runs.
    ::close(other);
    frmLote& next = frmLote::load();
    next.cmdConverter->click();
    // The connection opened earlier is reused, and the flags are read after the new run.
    EXPECT_EQ(sample.flags(connection), SampleBatch::expectedFlags());
    EXPECT_FALSE(next.lastOutcome().endedOnError);
}

TEST_F(KestrinWindowTest, NoPendingDocumentIsToldAndLeavesReportHidden) {
    qelm::authoring::CreateDatabase(server(), kUserName, "tavrok", kDatabaseName);
    Connection connection = connect();
    qelm::authoring::CreateAuthoringTables(connection);
    // The only document is already converted and no home pages are set, so nothing is pending.
    qelm::authoring::AddDocument(connection, {"AB0101", "010203/040506", "/x/done.doc", "1"});
    frmLote& form = frmLote::load();
    std::vector<std::string> statuses;
    testing::internal::CaptureStderr();
    form.cmdConverter->click();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[Aviso ao Usuário] Nenhum arquivo encontrador no banco para converter\n"), std::string::npos)
        << err;
    EXPECT_TRUE(form.strReport().empty()) << "no initpages row: nothing reported";
    EXPECT_TRUE(form.cmdReport->isHidden());
    EXPECT_TRUE(form.cmdClose->isEnabled());
    // Converter stays disabled even after a run that had nothing to do.
    EXPECT_FALSE(form.cmdConverter->isEnabled());
    EXPECT_TRUE(form.lblStatus->text().isEmpty());
    EXPECT_TRUE(form.Label3->text().isEmpty());
}

TEST_F(KestrinWindowTest, FailuresEndTheRunWithCloseEnabled) {
    struct Case {
        const char* why;
        int prepareError;
        bool withServer;
        const char* box; // the message box shown, or none
    } cases[] = {
        {"the PDF printer is not installed", 5216, true,
         "[Alerta ao usuário] Sr. usuário o Adobe Write 4.0 não esta instalado ou a ultima instalação não foi bem "
         "sucedida, Favor contactar o setor responsavel para a reinstalação do mesmo\n"},
        {"an application cannot be started", 429, true, nullptr},
        {"no server named in the registry", 0, false, nullptr},
    };
    // The three cases fail before any document is opened. Only the first one shows an alert box.
    fillSample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The script's preparation error and the server setting are set afresh on each round,
        // because the cases differ in both.
        m_script->prepareError = c.prepareError;
        setSetting(kServerValue, c.withServer ? server() : "");
        frmLote& form = frmLote::load();
        testing::internal::CaptureStderr();
        form.cmdConverter->click();
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.box) {
            EXPECT_NE(err.find(c.box), std::string::npos) << err;
        }
        // The first alert in stderr must be the expected box, and when no box is expected there
        // must be no alert at all.
        EXPECT_EQ(err.find("[Alerta"), c.box ? err.find(c.box) : std::string::npos) << err;
        EXPECT_EQ(err.find("tavrok"), std::string::npos) << "the password is never shown";
        EXPECT_TRUE(form.cmdClose->isEnabled());
        EXPECT_FALSE(form.cmdConverter->isEnabled());
        EXPECT_TRUE(form.cmdReport->isHidden());
        EXPECT_TRUE(form.lblStatus->text().isEmpty());
        Connection connection = connect();
        EXPECT_EQ(m_sample->flags(connection), untouchedFlags()) << "the database is not touched";
        form.cmdClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Close unloads the window once the deferred deletes are sent.
        EXPECT_EQ(frmLote::loaded(), nullptr);
    }
}

TEST_F(KestrinWindowTest, ReportOpensInTheTextEditorOncePerRun) {
    fillSample();
    // The desktop's opener, standing in for the text editor: it keeps what it was asked to open.
    const fs::path bin = folder() / "bin";
    const fs::path opened = folder() / "opened";
    // A script named xdg-open, put first in PATH, copies the file it is given to opened. It writes
    // "opened.part" and then renames it, so the polling below never reads a half-written copy.
    writeFile(bin / "xdg-open", "#!/bin/sh\ncp \"$1\" '" + opened.string() + ".part' && mv '" + opened.string() +
                                    ".part' '" + opened.string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    // The report's temporary file goes with the test's folder.
    const char* tmp = std::getenv("TMPDIR");
    const std::string savedTmp = tmp ? tmp : "";
    // TMPDIR points into the test's folder, so the report's temporary file can be counted and is
    // removed along with the folder.
    fs::create_directories(folder() / "tmp");
    ::setenv("TMPDIR", (folder() / "tmp").c_str(), 1);

    frmLote& form = frmLote::load();
    form.cmdConverter->click();
    ASSERT_FALSE(form.cmdReport->isHidden());
    form.cmdReport->click();
    EXPECT_FALSE(form.cmdReport->isEnabled()) << "the report is shown once per run";
    // The opener runs as its own process, so opened is polled up to 200 times at 25 ms, five
    // seconds in all.
    for (int i = 0; i < 200 && !fs::exists(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ::setenv("PATH", path.c_str(), 1);
    // TMPDIR is unset when it was unset before, rather than set to an empty value.
    if (savedTmp.empty())
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    EXPECT_EQ(readFile(opened), m_sample->expectedReport());
    EXPECT_EQ(namesIn(folder() / "tmp").size(), 1u) << "one text file for the editor";
    EXPECT_EQ(readFile(opened).find("tavrok"), std::string::npos);
}

TEST_F(KestrinWindowTest, ModalWindowReturnsOnCloseWithNothingDone) {
    fillSample();
    frmLote& form = frmLote::load();
    bool shown = false;
    bool activated = false;
    // showModalAndUnload blocks in its own event loop, so the checks are queued with a zero-delay
    // timer that runs inside that loop once the window is shown.
    QTimer::singleShot(0, [&] {
        shown = form.isVisible() && form.isModal();
        QApplication::setActiveWindow(&form);
        QCoreApplication::processEvents();
        // Activating the window and processing events clears lFirstActivate.
        activated = !form.lFirstActivate();
        // The close box is refused while Close is disabled (during a run).
        form.cmdClose->setEnabled(false);
        form.close();
        // close is refused while Close is disabled, and the window stays visible.
        EXPECT_TRUE(form.isVisible());
        form.cmdClose->setEnabled(true);
        form.cmdClose->click();
    });
    frmLote::showModalAndUnload(form);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(activated) << "the first activation repaints";
    EXPECT_EQ(frmLote::loaded(), nullptr) << "the window is unloaded";
    Connection connection = connect();
    // Closing without converting leaves row 0 pending.
    EXPECT_EQ(m_sample->pdfConvertOf(connection, 0), "0");
    EXPECT_TRUE(m_script->calls.empty()) << "no application was started";
    // The next use loads a new window, idle.
    frmLote& next = frmLote::load();
    EXPECT_TRUE(next.cmdConverter->isEnabled());
    EXPECT_TRUE(next.lFirstActivate());
}

TEST_F(KestrinWindowTest, CloseBoxIsRefusedDuringARun) {
    fillSample();
    frmLote& form = frmLote::load();
    int refused = 0;
    // The hook runs once per conversion and tries the close box from the window's thread each
    // time. A refusal leaves the window the loaded one.
    m_script->duringConversion = [&] {
        onWindowThread([&] {
            form.close();
            refused += frmLote::loaded() == &form ? 1 : 0;
        });
    };
    form.cmdConverter->click();
    // One refusal per call of the hook.
    EXPECT_EQ(refused, 5);
    EXPECT_TRUE(form.close()) << "once the run is over the close box unloads";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmLote::loaded(), nullptr);
}

TEST_F(KestrinWindowTest, ConvertPdfTwiceKeepsTheHiddenWindow) {
    writeFile(folder() / "memo.doc", "document");
    frmLote& form = frmLote::load();
    // ConvertPDF converts one file without showing the window or filling the report. A second call
    // on the same window reuses it.
    EXPECT_TRUE(form.ConvertPDF((folder() / "memo.doc").string(), (folder() / "memo.pdf").string()));
    // outcomes queues the script's next results. Fails makes this conversion fail, so false comes
    // back and no PDF is written.
    m_script->outcomes = {Outcome::Fails};
    EXPECT_FALSE(form.ConvertPDF((folder() / "memo.doc").string(), (folder() / "other.pdf").string()));
    EXPECT_FALSE(fs::exists(folder() / "other.pdf"));
    EXPECT_EQ(m_script->count("prepare"), 2) << "each call sets up its own applications";
    EXPECT_EQ(m_script->count("release"), 2);
    EXPECT_EQ(frmLote::loaded(), &form);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.strReport().empty());
    EXPECT_TRUE(form.cmdConverter->isEnabled());
}

} // namespace
} // namespace kestrintest
