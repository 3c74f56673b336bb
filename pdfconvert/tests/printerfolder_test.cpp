// What conversions share in the PDF printer's folder: waiting for the
// printer's files, and the lock that keeps two jobs of one name apart.

#include "folderwait.h"
#include "printerjoblock.h"

#include <testsupport/kestrin/testroot.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kestrintest {
namespace {

using namespace qelm::kestrin;

class KestrinPrinterFolderTest : public TempRoot {
protected:
    std::string printer() const { return (folder() / "PDF Output").string() + "/"; }
};

TEST_F(KestrinPrinterFolderTest, WaitEndsWhenTheFileArrivesOrAtItsBound) {
    fs::create_directories(printer());
    const fs::path log = printer() + "job.log";
    const auto logThere = [&] { return fs::exists(log); };
    EXPECT_FALSE(waitInFolder(printer(), logThere, std::chrono::milliseconds(30))) << "nothing came";

    // Written by another thread while the wait runs, and moved in whole as the printer does.
    std::thread printerThread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        writeFile(printer() + ".job.log.part", "log");
        fs::rename(printer() + ".job.log.part", log);
    });
    EXPECT_TRUE(waitInFolder(printer(), logThere, std::chrono::seconds(20)));
    printerThread.join();
    EXPECT_TRUE(waitInFolder(printer(), logThere, std::chrono::milliseconds(0))) << "already there";
    // A folder that cannot be watched is still looked at.
    EXPECT_TRUE(waitInFolder((folder() / "missing").string(), logThere, std::chrono::milliseconds(0)));
}

TEST_F(KestrinPrinterFolderTest, JobsOfOneNameTakeTurnsOthersDoNot) {
    fs::create_directories(printer());
    std::atomic<bool> firstEnded{false};
    std::atomic<bool> secondSawFirstEnded{false};
    std::thread second;
    {
        const PrinterJobLock first(printer(), "Microsoft Word - memo.pdf");
        ASSERT_TRUE(first.held());
        // Another name runs beside it.
        std::thread other([&] { EXPECT_TRUE(PrinterJobLock(printer(), "memo.pdf").held()); });
        other.join();
        second = std::thread([&] {
            const PrinterJobLock same(printer(), "Microsoft Word - memo.pdf");
            secondSawFirstEnded = firstEnded.load();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        firstEnded = true;
    }
    second.join();
    EXPECT_TRUE(secondSawFirstEnded) << "the second job of the name waited for the first";
}

TEST_F(KestrinPrinterFolderTest, LockFileLiesBesideThePrinterFolder) {
    EXPECT_EQ(PrinterJobLock::lockFileFor("/q/acrobat/PDF Output/"), "/q/acrobat/.PDF Output.jobs");
    EXPECT_EQ(PrinterJobLock::lockFileFor("PDF Output/"), ".PDF Output.jobs");
    fs::create_directories(printer());
    { const PrinterJobLock job(printer(), "memo.pdf"); }
    EXPECT_TRUE(namesIn(printer()).empty()) << "nothing of the lock inside the printer's folder";
    // A folder where nothing can be written: the job runs without the lock.
    EXPECT_FALSE(PrinterJobLock((folder() / "no" / "such" / "PDF Output").string() + "/", "memo.pdf").held());
}

} // namespace
} // namespace kestrintest
