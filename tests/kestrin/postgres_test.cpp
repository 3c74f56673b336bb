// The unattended batch over the authoring database on a real PostgreSQL
// server, started on loopback for the test run: one converter, and several
// sharing the database.

#include "kestrine2e.h"

#include <authoring/sampledatabase.h>
#include <testsupport/missingtool.h>

#include <map>
#include <set>
#include <sstream>

namespace kestrintest {
namespace {

// Fixture connecting to the PostgreSQL server given by TestPostgresServer. An empty name from it
// means there is no server.
class KestrinPostgres : public KestrinClientTest {
protected:
    void SetUp() override {
        KestrinClientTest::SetUp();
        m_server = qelm::authoring::TestPostgresServer();
        if (m_server.empty())
            QELM_MISSING_TOOL("PostgreSQL", "postgresql");
    }

    // Each call opens its own connection with the sample's credentials and selects "orvet".
    qelm::authoring::Connection connect() const {
        qelm::authoring::Connection connection;
        connection.Connect(m_server, "usrelm", "tavrok");
        connection.SelectDatabase("orvet");
        return connection;
    }

    struct SharedDocument {
        std::string codigo, source, target;
    };

    // Documents for converters sharing the database, Word and Excel files, many
    // of one name in different folders (so that same-named jobs meet in the
    // printer's folder); no home pages. Every PDF written is logged by the fake worker.
    std::vector<SharedDocument> makeSharedBatch(int count) {
        // The log path is quoted for the fake worker's shell script. Every fake worker of every
        // converter appends to this one log.
        useFakeWorker("--delay 120 --log '" + conversionLog().string() + "'");
        // Two workers in each converter, so documents also overlap within a converter.
        setSetting("PDFConvertWorkers", "2");
        setSetting("DefaultSQLServer", m_server);
        qelm::authoring::Connection connection = connect();
        // The tables are created and no home pages are set, so the batch holds only the documents
        // added below.
        qelm::authoring::CreateAuthoringTables(connection);
        qelm::authoring::SetHomePages(connection, {});
        std::vector<SharedDocument> documents;
        for (int i = 0; i < count; ++i) {
            // Names cycle by i modulo 3. For example, i=3 gives d3/memo.doc, i=4 gives
            // d4/planilha.xls and i=5 gives the unique d5/texto5.doc.
            const std::string name = i % 3 == 0   ? "memo.doc"
                                     : i % 3 == 1 ? "planilha.xls"
                                                  : "texto" + std::to_string(i) + ".doc";
            const fs::path source = folder() / "docs" / ("d" + std::to_string(i)) / name;
            writeFile(source, "document " + std::to_string(i));
            char codigo[16];
            // Four-digit codes: i=7 gives "DC0007". The 16-byte buffer holds any int count.
            std::snprintf(codigo, sizeof codigo, "DC%04d", i);
            qelm::authoring::AddDocument(connection, {codigo, "000001/000002", source.string()});
            // The target is the lower-cased code under arvore/000001/000002, so i=7 is expected at
            // .../000002/dc0007.pdf.
            documents.push_back(
                {codigo, source.string(),
                 (root() / "I" / "arvore" / "000001" / "000002").string() + "/" + lower(codigo) + ".pdf"});
        }
        return documents;
    }

    fs::path conversionLog() const { return folder() / "conversions.log"; }

    // How many PDFs the fake workers of every converter wrote, by source.
    std::map<std::string, int> conversions() const {
        std::map<std::string, int> counts;
        std::istringstream log(readFile(conversionLog()));
        for (std::string line; std::getline(log, line);)
            ++counts[line.substr(0, line.find('\t'))];
        return counts;
    }

    std::vector<std::string> flags() const {
        qelm::authoring::Connection connection = connect();
        // The flags are ordered by ID, the order in which makeSharedBatch added the documents.
        auto rows = connection.Execute("SELECT PDFConvert FROM arquivos ORDER BY ID");
        std::vector<std::string> result;
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
            result.push_back(rows.Fields(0).Value().toString());
        return result;
    }

    // Reads the number after the last "convertidos " (12 characters long). For example,
    // "convertidos 13, falharam 0" gives 13. A missing summary gives -1, which throws off the sum
    // checked later.
    static int convertedIn(const std::string& out) {
        const std::size_t at = out.rfind("convertidos ");
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 12);
    }

    // Every document is marked and its target holds its own PDF.
    void expectAllConverted(const std::vector<SharedDocument>& documents) {
        // Every row must read "1", one per document.
        EXPECT_EQ(flags(), std::vector<std::string>(documents.size(), "1"));
        // The fake PDF names its source, so a target holding another document's PDF fails here.
        for (const SharedDocument& document : documents)
            EXPECT_NE(readFile(document.target).find("% fake PDF of " + document.source + "\n"), std::string::npos)
                << document.target;
    }

    static std::string lower(std::string text) {
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    std::string m_server;
};

// The server has one database "orvet" for every test: these tests run one at a time.
TEST_F(KestrinPostgres, UnattendedBatchOverPostgres) {
    // The server is a host:port, not a folder; otherwise this is the same check as the SQLite
    // batch.
    const SampleBatch sample = makeSample(m_server);
    expectSampleConverted(m_server, sample, qelmcom({"ConvertToPDFBatch"}));
}

TEST_F(KestrinPostgres, WrongPasswordEndsTheRunQuietly) {
    setSetting("DefaultSQLServer", m_server);
    // A wrong password gives error 18456 on stderr. The run still exits with 0, and the wrong
    // password must never appear in the output.
    setSetting("PDFConvertPassword", "not-the-password");
    const ProgramRun run = qelmcom({"ConvertToPDFBatch"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Aguarde, iniciando processo de conversão.\nconvertidos 0, falharam 0, ignorados 0\n\n");
    EXPECT_NE(run.err.find("18456"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("not-the-password"), std::string::npos) << "the password is never shown";
}

TEST_F(KestrinPostgres, TwoConvertersConvertEachDocumentOnce) {
    const std::vector<SharedDocument> documents = makeSharedBatch(24);
    // Both converters start before either is waited for, so they run over the database at the same
    // time.
    BackgroundProgram first(kPdfbatch, {}, folder() / "first");
    BackgroundProgram second(kPdfbatch, {}, folder() / "second");
    const ProgramRun one = first.wait();
    const ProgramRun two = second.wait();
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(two.exitCode, 0) << two.err;
    expectAllConverted(documents);
    const std::map<std::string, int> counts = conversions();
    // One log entry per source, each with a count of exactly one: no document is converted twice
    // and none is left out.
    EXPECT_EQ(counts.size(), documents.size());
    for (const auto& [source, times] : counts)
        EXPECT_EQ(times, 1) << source << " converted " << times << " times";
    // The two summaries must add up to the 24 documents, and each converter must have done part of
    // the work.
    EXPECT_EQ(convertedIn(one.out) + convertedIn(two.out), int(documents.size()));
    EXPECT_GT(convertedIn(one.out), 0) << "both converters share the work:\n" << one.out;
    EXPECT_GT(convertedIn(two.out), 0) << "both converters share the work:\n" << two.out;
    EXPECT_TRUE(namesIn(printerFolder()).empty());
}

TEST_F(KestrinPostgres, KilledConvertersDocumentsAreConvertedByTheOtherOnItsNextPass) {
    const std::vector<SharedDocument> documents = makeSharedBatch(24);
    BackgroundProgram killed(kPdfbatch, {}, folder() / "killed");
    BackgroundProgram other(kPdfbatch, {}, folder() / "other");
    // Waits for the first finished document, so the converter is killed while it holds work.
    ASSERT_TRUE(killed.waitForOutput("Arquivo convertido.", std::chrono::seconds(60))) << killed.out();
    killed.kill();
    const ProgramRun killedRun = killed.wait();
    // wait maps a SIGKILL death to 128 plus the signal number.
    EXPECT_EQ(killedRun.exitCode, 128 + SIGKILL);
    EXPECT_EQ(other.wait().exitCode, 0);
    // Its next pass takes what the killed one held when it ended.
    const ProgramRun nextPass = runProgram(kPdfbatch, {});
    EXPECT_EQ(nextPass.exitCode, 0) << nextPass.err;
    expectAllConverted(documents);

    // Only a document the killed converter had begun may have been converted twice.
    std::set<std::string> begunByTheKilled;
    // A document counts as begun by the killed converter when its "Abrindo" status line, with its
    // code and source, appears in the killed converter's output.
    for (const SharedDocument& document : documents)
        if (killedRun.out.find(" " + document.codigo + " " + document.source + ": Abrindo") != std::string::npos)
            begunByTheKilled.insert(document.source);
    const std::map<std::string, int> counts = conversions();
    EXPECT_EQ(counts.size(), documents.size());
    for (const auto& [source, times] : counts) {
        EXPECT_GE(times, 1) << source;
        // A document the killed converter had begun may have been converted twice, once by each
        // converter. Every other document must be converted exactly once.
        EXPECT_LE(times, begunByTheKilled.count(source) ? 2 : 1) << source << " converted " << times << " times";
    }
}

} // namespace
} // namespace kestrintest
