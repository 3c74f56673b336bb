#pragma once

// The converter as its clients meet it: kestrin.so registered with regsvr32
// in the test's own registry, called through qelmcom, its office
// applications backed by the fake office worker (or LibreOffice's).

#include <testsupport/backgroundprogram.h>
#include <testsupport/kestrin/samplebatch.h>
#include <testsupport/kestrin/testroot.h>
#include <testsupport/programrun.h>

#include <authoring/connection.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kestrintest {

using qelm::testing::BackgroundProgram;
using qelm::testing::ProgramRun;
using qelm::testing::runProgram;

inline const std::string kKestrin = QELM_KESTRIN;
inline const std::string kRegsvr32 = QELM_REGSVR32;
inline const std::string kQelmcom = QELM_QELMCOM;
inline const std::string kWorker = QELM_OFFICE_WORKER;
inline const std::string kPdfbatch = QELM_PDFBATCH;

class KestrinClientTest : public TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        registerReader();
        const ProgramRun registered = runProgram(kRegsvr32, {"/s", kKestrin});
        ASSERT_EQ(registered.exitCode, 0) << registered.err;
        useFakeWorker();
        setSetting("PDFConvertLogWait", "1");
        // One worker unless a test asks for more: the order of the status lines is then fixed.
        setSetting("PDFConvertWorkers", "1");
    }
    void TearDown() override {
        for (const char* name :
             {"QELM_OFFICE_WORKER", "QELM_OFFICE_FAULT", "QELM_OFFICE_TIMEOUT", "QELM_LIBREOFFICE_PATH"})
            ::unsetenv(name);
        TempRoot::TearDown();
    }

    void useWorker(const std::string& program) { ::setenv("QELM_OFFICE_WORKER", program.c_str(), 1); }
    // The office worker without LibreOffice, speaking the same protocol, with
    // its further options (--delay MS, --log FILE).
    void useFakeWorker(const std::string& options = "") {
        const fs::path fake = folder() / "bin" / "fakeworker";
        writeFile(fake, "#!/bin/sh\nexec '" + kWorker + "' --fake " + options + " \"$@\"\n");
        fs::permissions(fake, fs::perms::owner_all);
        useWorker(fake.string());
    }

    ProgramRun qelmcom(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"kestrin.clscpdf"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return runProgram(kQelmcom, all);
    }

    // The sample database on server (a folder for SQLite, host:port for
    // PostgreSQL), named in the registry for the run.
    SampleBatch makeSample(const std::string& server,
                           const std::function<void(const fs::path&)>& makeDocument = plainDocument) {
        SampleBatch sample(folder() / "sources", folder() / "home", (root() / "I" / "arvore").string() + "/");
        sample.makeFiles(makeDocument);
        qelm::authoring::Connection connection;
        connection.Connect(server, "usrelm", "tavrok");
        connection.SelectDatabase("orvet");
        sample.fill(connection);
        setSetting("DefaultSQLServer", server);
        return sample;
    }

    static void plainDocument(const fs::path& file) { writeFile(file, "document " + file.filename().string()); }

    // What an unattended batch over the sample prints: the status lines and
    // counters, the report, the summary, and qelmcom's empty result line.
    static std::string expectedBatchOutput(const SampleBatch& sample, const std::vector<std::string>& statusLines) {
        std::string out;
        for (const std::string& line : statusLines)
            out += line + "\n";
        return out + sample.expectedReport() + SampleBatch::expectedSummary() + "\n\n";
    }

    // The status lines of a run in which the documents named by these labels
    // met a lost worker at their first attempt: it starts over.
    static std::vector<std::string> withRecoveryOf(const SampleBatch& sample, const std::vector<std::string>& labels) {
        std::vector<std::string> lines;
        std::vector<std::string> pending = labels;
        for (const std::string& line : sample.expectedStatusLines()) {
            lines.push_back(line);
            for (auto label = pending.begin(); label != pending.end(); ++label) {
                if (line == *label + ": Abrindo arquivo para a conversão.") {
                    lines.push_back(line);
                    pending.erase(label);
                    break;
                }
            }
        }
        return lines;
    }

    static bool isCompletePdf(const fs::path& file) {
        const std::string content = readFile(file);
        const std::size_t end = content.find_last_not_of(" \r\n\t");
        return content.rfind("%PDF", 0) == 0 && end != std::string::npos && end >= 4 &&
               content.compare(end - 4, 5, "%%EOF") == 0;
    }

    // Every run of the sample ends the same, whatever happened to the workers on the way.
    void expectSampleConverted(const std::string& server, const SampleBatch& sample, const ProgramRun& run,
                               std::vector<std::string> statusLines = {}) {
        if (statusLines.empty())
            statusLines = sample.expectedStatusLines();
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, expectedBatchOutput(sample, statusLines));
        EXPECT_EQ(run.err.find("tavrok"), std::string::npos) << "the password is never shown";
        qelm::authoring::Connection connection;
        connection.Connect(server, "usrelm", "tavrok");
        connection.SelectDatabase("orvet");
        EXPECT_EQ(sample.flags(connection), SampleBatch::expectedFlags());
        for (const std::string& pdf : sample.expectedPdfs())
            EXPECT_TRUE(isCompletePdf(pdf)) << pdf;
        for (const std::string& made : sample.expectedFolders())
            EXPECT_TRUE(fs::is_directory(made)) << made;
        for (const std::string& pdf : sample.unexpectedPdfs())
            EXPECT_FALSE(fs::exists(pdf)) << pdf;
        EXPECT_TRUE(namesIn(printerFolder()).empty()) << "the printer's folder is left clean";
        EXPECT_EQ(run.err.find("XDG_RUNTIME_DIR"), std::string::npos) << run.err;
    }
};

} // namespace kestrintest
