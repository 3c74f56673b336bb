// The qelmcat program as scripts and the CD build call it.
#include "samplechecks.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <testsupport/missingtool.h>
#include <testsupport/programrun.h>

#include <fulltext/searcher.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qelm::qelmcat {
namespace {

using test::readFile;
using test::writeFile;

using qelm::testing::ProgramRun;

// Each test gets its own TempDir, and path() names every file inside it. The program runs as a
// separate process, so each test sees only exit code, stdout and stderr.
class QelmcatCli : public ::testing::Test {
protected:
    // Runs the built program with exactly these arguments and returns its exit code and both
    // output streams as runProgram captured them.
    ProgramRun qelmcat(const std::vector<std::string>& args) const {
        return qelm::testing::runProgram(QELMCAT_PROGRAM, args);
    }

    // Gives back a string rather than a path because every argument handed to the program is a
    // string.
    std::string path(const std::string& name) const { return (m_dir.path() / name).string(); }

    // Declared before m_dir, so it is constructed first and destroyed after the temporary
    // directory is gone.
    test::ScopedRoot m_root;
    test::TempDir m_dir;
};

// A new catalogue has every table empty, so an export prints only the header line, in the table's
// own column order. A second create on an existing file must fail rather than overwrite it.
TEST_F(QelmcatCli, CreateThenExportGivesHeadersOnly) {
    ProgramRun create = qelmcat({"create", path("dbqelmcd.swd")});
    ASSERT_EQ(create.exitCode, 0) << create.err;
    ProgramRun run = qelmcat({"export", path("dbqelmcd.swd"), "tabela_precos"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "codigo,servicos,unidade,preco\n");
    run = qelmcat({"export", path("dbqelmcd.swd"), "Arquivos"});
    EXPECT_EQ(run.out, "ID,ID_SUB,codigo,descricao,nome,caminho,tipo\n");

    ProgramRun again = qelmcat({"create", path("dbqelmcd.swd")});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
}

TEST_F(QelmcatCli, ImportExportRoundTrip) {
    qelmcat({"create", path("a.swd")});
    // Each data row tests one quoting rule: a comma inside quotes, a doubled quote, a newline
    // inside a quoted cell, and empty cells. The export must give back these exact bytes, so
    // prices such as 37.63, 31.5 and 0 must print just as they were written.
    const std::string table = "codigo,material,unidade,preco\n"
                              "M010000000,Aglomerantes e Argamassas,,\n"
                              "M010101001,\"Cimento Portland CP II-E-32, saco 50 kg\",saco 50 kg,37.63\n"
                              "M060401001,\"Registro de gaveta Ø 1/2\"\"\",un,31.5\n"
                              "M080201001,\"Esmalte à base d'água\ncor branca\",gl,0\n";
    writeFile(path("in.csv"), table);
    ProgramRun import = qelmcat({"import", path("a.swd"), "tabela_materiais", path("in.csv")});
    ASSERT_EQ(import.exitCode, 0) << import.err;
    // The file has six physical lines but counts as 4 rows: the header is not counted and the last
    // row's quoted cell spans two lines.
    EXPECT_EQ(import.out, "4 rows imported into tabela_materiais\n");
    ProgramRun exported = qelmcat({"export", path("a.swd"), "tabela_materiais"});
    EXPECT_EQ(exported.out, table);
}

// A Portuguese spreadsheet's CSV in, the spreadsheet form out, and back in.
TEST_F(QelmcatCli, SpreadsheetFormsInAndOut) {
    qelmcat({"create", path("a.swd")});
    // Uses semicolons, CR LF and single non-UTF-8 bytes with no byte order mark, and the price
    // 1.234,50 has a thousands point and a decimal comma. The plain export below shows all of this
    // stored as UTF-8 text and the number 1234.5.
    writeFile(path("planilha.csv"), "codigo;servicos;unidade;preco\r\n010101;Demoli\xE7\xE3o;m\xB2;1.234,50\r\n");
    ProgramRun import = qelmcat({"import", path("a.swd"), "tabela_precos", path("planilha.csv")});
    ASSERT_EQ(import.exitCode, 0) << import.err;
    // The spreadsheet form starts with a UTF-8 byte order mark, separates cells with semicolons
    // and ends lines with CR LF. It quotes every text cell, codigo included, but writes the price
    // unquoted with a decimal comma.
    ProgramRun planilha = qelmcat({"export", path("a.swd"), "tabela_precos", "--planilha"});
    ASSERT_EQ(planilha.exitCode, 0) << planilha.err;
    EXPECT_EQ(planilha.out, "\xEF\xBB\xBF"
                            "codigo;servicos;unidade;preco\r\n\"010101\";\"Demolição\";\"m²\";1234,5\r\n");
    // Feeding the spreadsheet form into a second catalogue must give the same plain export. So the
    // import takes the byte order mark, the quoted codigo and the decimal comma.
    writeFile(path("again.csv"), planilha.out);
    qelmcat({"create", path("b.swd")});
    ASSERT_EQ(qelmcat({"import", path("b.swd"), "tabela_precos", path("again.csv")}).exitCode, 0);
    EXPECT_EQ(qelmcat({"export", path("b.swd"), "tabela_precos"}).out,
              "codigo,servicos,unidade,preco\n010101,Demolição,m²,1234.5\n");
    EXPECT_NE(qelmcat({"--help"}).out.find("export FILE TABLE [--planilha]"), std::string::npos);
}

// Describes one wrong invocation: why labels the trace, and message only has to appear somewhere
// in stderr.
struct BadCall {
    const char* why;
    std::vector<std::string> args; // "@" stands for the test folder
    std::string message;
};

// Every bad call must exit 1 with stderr starting "qelmcat: ". None may change the catalogue or
// create the cd folder that the sample and index calls name.
TEST_F(QelmcatCli, BadCallsExitOneWithAMessageAndChangeNothing) {
    qelmcat({"create", path("c.swd")});
    writeFile(path("ok.csv"), "codigo,descricao\n01,Serviços Preliminares\n");
    qelmcat({"import", path("c.swd"), "diretorios", path("ok.csv")});
    // The first data row is valid and the second fails. The final export still holds only the
    // setup row, so the valid row read before the failure must not be kept either.
    writeFile(path("text.csv"), "ID,codigo\n2,02\nquatro,04\n");
    // The trailing comma gives this row 3 cells against a 2-column header.
    writeFile(path("cells.csv"), "codigo,descricao\n02,Movimento de Terra,\n");
    // titulo is not a column of diretorios, so the header alone is refused.
    writeFile(path("column.csv"), "codigo,titulo\n02,Movimento de Terra\n");
    const std::vector<BadCall> cases = {
        {"no command", {}, "no command given"},
        {"unknown command", {"list"}, "unknown command list"},
        {"missing argument", {"import", "@/c.swd", "diretorios"}, "import takes 3 arguments"},
        {"text in a number column",
         {"import", "@/c.swd", "diretorios", "@/text.csv"},
         "line 3: column ID needs a whole number"},
        {"wrong cell count", {"import", "@/c.swd", "diretorios", "@/cells.csv"}, "line 2: 3 cells"},
        {"unknown column", {"import", "@/c.swd", "diretorios", "@/column.csv"}, "unknown column \"titulo\""},
        {"unknown table", {"import", "@/c.swd", "grupos", "@/ok.csv"}, "unknown table grupos"},
        {"missing CSV", {"import", "@/c.swd", "diretorios", "@/none.csv"}, "does not exist"},
        {"missing catalogue", {"export", "@/none.swd", "diretorios"}, "does not exist"},
        {"bad scale", {"sample", "@/cd", "--scale", "0"}, "--scale wants a whole number from 1 to"},
        {"scale too large", {"sample", "@/cd", "--scale", "100000"}, "--scale wants a whole number"},
        {"unknown option", {"sample", "@/cd", "--size", "2"}, "unknown option --size"},
        {"unknown export option", {"export", "@/c.swd", "diretorios", "--excel"}, "unknown option --excel"},
        {"index without its folder", {"index"}, "index takes CD_DIR"},
        {"index with a bad limit", {"index", "@/cd", "--max-mb", "0"}, "--max-mb wants a whole number from 1"},
        {"index with an unknown option", {"index", "@/cd", "--depth", "2"}, "unknown option --depth"},
        {"index of a folder without catalogue", {"index", "@/none"}, "no catalogue"},
    };
    for (const BadCall& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> args;
        // Replaces a leading "@" with the test folder, so "@/c.swd" becomes "<tempdir>/c.swd".
        // rfind with position 0 is a starts-with test.
        for (const std::string& arg : c.args)
            args.push_back(arg.rfind("@", 0) == 0 ? m_dir.path().string() + arg.substr(1) : arg);
        ProgramRun run = qelmcat(args);
        EXPECT_EQ(run.exitCode, 1);
        // rfind at position 0 equal to 0 means stderr starts with the prefix, not merely contains
        // it.
        EXPECT_EQ(run.err.rfind("qelmcat: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // The CSV gave no ID, yet the row exports with ID 1, so the catalogue fills the key itself.
    // This being the only row proves every failed import above left the table as it was.
    EXPECT_EQ(qelmcat({"export", path("c.swd"), "diretorios"}).out,
              "ID,codigo,descricao\n1,01,Serviços Preliminares\n");
    EXPECT_FALSE(std::filesystem::exists(path("cd")));
}

TEST_F(QelmcatCli, SampleWritesACompleteCdContent) {
    ProgramRun run = qelmcat({"sample", path("cd")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    test::expectWellFormedSample(path("cd"));
}

// Reads the documents with a real PDF reader, when the machine has one.
TEST_F(QelmcatCli, SampleDocumentsOpenInAPdfReader) {
    // The check uses an outside converter at a fixed path. access with X_OK tests whether it
    // exists and may be run.
    if (access("/usr/bin/pdftotext", X_OK) != 0)
        QELM_MISSING_TOOL("pdftotext", "poppler-utils");
    ASSERT_EQ(qelmcat({"sample", path("cd")}).exitCode, 0);
    const std::string file = path("cd") + "/arvore/MO/apresentacao.pdf";
    const std::string text = path("text.txt");
    // pdftotext writes the PDF's text to a file. Finding the accented title there means the sample
    // PDF carries extractable text with those characters.
    const ProgramRun converted = qelm::testing::runProgram("/usr/bin/pdftotext", {file, text});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_NE(readFile(text).find("Apresentação do catálogo"), std::string::npos) << readFile(text);
}

// At scale 100 each count must reach the given floor; only lower bounds are checked, not exact
// sizes.
TEST_F(QelmcatCli, ScaleHundredReachesTheBenchmarkSizes) {
    ProgramRun run = qelmcat({"sample", path("cd"), "--scale", "100"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    test::SampleStats stats = test::sampleStats(path("cd") + "/dbqelmcd.swd");
    EXPECT_GE(stats.generalSubgroups, 10000);
    EXPECT_GE(stats.priceRows, 100000);
    EXPECT_GE(stats.materialItems, 100000);
    test::expectDocumentFiles(path("cd"));
}

TEST_F(QelmcatCli, IndexReadsEveryDocumentAndNamesThoseItSkips) {
    ASSERT_EQ(qelmcat({"sample", path("cd")}).exitCode, 0);
    ProgramRun run = qelmcat({"index", path("cd")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
    // All 378 documents of the fresh sample are indexed and none skipped. rfind at position 0
    // requires the message to start the output.
    EXPECT_EQ(run.out.rfind("index written to " + path("cd") + "/dbqelmcd.swd: 378 of 378 documents, ", 0), 0u)
        << run.out;
    EXPECT_NE(run.out.find(" pages, 0 skipped\n"), std::string::npos) << run.out;

    const std::string arvore = path("cd") + "/arvore/";
    std::filesystem::remove(arvore + "01/010100/et010101.pdf");
    // Keeps a PDF header and trailer around text that is not a PDF body, so the file passes a
    // quick look but cannot be parsed.
    writeFile(arvore + "02/020100/et020101.pdf", "%PDF-1.4\nnot really\n%%EOF\n");
    std::filesystem::remove(arvore + "03/030100/et030101.pdf");
    // Puts a named pipe where the document was. Opening a FIFO for reading blocks until a writer
    // appears, so the expected warning says the indexer checks the file type before reading.
    ASSERT_EQ(::mkfifo((arvore + "03/030100/et030101.pdf").c_str(), 0600), 0);
    run = qelmcat({"index", path("cd")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("qelmcat: warning: skipped 01/010100/et010101.pdf: no such file\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("qelmcat: warning: skipped 02/020100/et020101.pdf: damaged or locked PDF\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("qelmcat: warning: skipped 03/030100/et030101.pdf: not a regular file\n"), std::string::npos)
        << run.err;
    // 378 rows minus the 3 spoiled files gives 375 indexed. A skipped document is a warning, not a
    // failure, so the exit code stays 0.
    EXPECT_NE(run.out.find(": 375 of 378 documents, "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(", 3 skipped\n"), std::string::npos) << run.out;
    // The rewritten index is in place and can be searched.
    EXPECT_EQ(fulltext::Searcher(path("cd") + "/dbqelmcd.swd").search("vermiculita", 0, 5).total, 1);
}

// Words enough that their index does not fit on the small disk.
std::string manyWords() {
    // Builds 200000 distinct tokens "w0 " to "w199999 ". The digits add up to 1088890 bytes, plus
    // 400000 for the letters and spaces, so about 1.5 MB of words that share no repeats.
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "w" + std::to_string(i) + " ";
    return text;
}

// A catalogue of mode 444 (owned by root, when the test runs as root) in a folder anyone
// may write: the folder would let the copy take its place, the file's mode does not.
TEST_F(QelmcatCli, ImportRefusesACatalogueTheUserMayNotWrite) {
    const std::string db = path("c.swd");
    ASSERT_EQ(qelmcat({"create", db}).exitCode, 0);
    // Mode 0444 lets no one write the file, while the 0777 folder lets anyone create and rename
    // entries beside it.
    ASSERT_EQ(::chmod(db.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(m_dir.path().c_str(), 0777), 0);
    writeFile(path("ok.csv"), "codigo,descricao\n01,Serviços Preliminares\n");
    // Made readable by all so that the other user run below can still read the CSV.
    ASSERT_EQ(::chmod(path("ok.csv").c_str(), 0644), 0);
    std::vector<std::string> args = {"import", db, "diretorios", path("ok.csv")};
    ProgramRun run;
    if (::geteuid() == 0) {
        // As another user: root may write any file.
        ASSERT_TRUE(std::filesystem::exists("/usr/bin/setpriv")) << "the test needs setpriv (package util-linux)";
        // setpriv switches to another user id and group id and drops extra groups before running
        // the program with the same arguments.
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", QELMCAT_PROGRAM});
        run = qelm::testing::runProgram("/usr/bin/setpriv", args);
    } else {
        run = qelmcat(args);
    }
    // Besides the exit code and message, the file must still belong to the test's user with mode
    // 0444. That shows the import did not replace it with a copy written by the other user.
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.err.find("cannot change " + db), std::string::npos) << run.err;
    struct stat status {};
    ASSERT_EQ(::stat(db.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_EQ(status.st_mode & 07777, 0444u);
    // The export still has only the header, so the refused import added no row.
    EXPECT_EQ(qelmcat({"export", db, "diretorios"}).out, "ID,codigo,descricao\n");
}

TEST_F(QelmcatCli, IndexThatCannotBeWrittenKeepsTheEarlierOne) {
    test::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    // The catalogue on the small disk, its documents beside it on the large one.
    const std::string cd = disk.path().string();
    ASSERT_EQ(qelmcat({"create", cd + "/dbqelmcd.swd"}).exitCode, 0);
    // Names one document, notas.txt, in folder 01/ under the CD's arvore folder.
    writeFile(path("docs.csv"), "ID,ID_SUB,codigo,descricao,nome,caminho,tipo\n1,1,ET010101,Notas,notas.txt,01/,ET\n");
    ASSERT_EQ(qelmcat({"import", cd + "/dbqelmcd.swd", "arquivos", path("docs.csv")}).exitCode, 0);
    // The symlink puts the document tree on the large disk, so only the catalogue and its index
    // take room on the small one.
    std::filesystem::create_directory_symlink(path("arvore"), cd + "/arvore");
    writeFile(path("arvore/01/notas.txt"), "alvenaria estrutural");
    ProgramRun first = qelmcat({"index", cd});
    ASSERT_EQ(first.exitCode, 0) << first.err;

    // The text now has about 1.5 MB of distinct words from manyWords, so its index no longer fits
    // on the small disk.
    writeFile(path("arvore/01/notas.txt"), "telhado " + manyWords());
    ProgramRun full = qelmcat({"index", cd});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err.rfind("qelmcat: cannot write the index: ", 0), 0u) << full.err;
    EXPECT_NE(full.err.find("(the earlier index is kept)"), std::string::npos) << full.err;
    fulltext::Searcher searcher(cd + "/dbqelmcd.swd");
    // The index from the first run still answers for "alvenaria" and knows nothing of "telhado".
    // The integrity check on the catalogue file must still return "ok".
    EXPECT_EQ(searcher.search("alvenaria", 0, 5).total, 1);
    EXPECT_EQ(searcher.search("telhado", 0, 5).total, 0);
    EXPECT_EQ(test::integrityOfTheFileAlone(cd + "/dbqelmcd.swd"), "ok");
}

// Twelve rows naming one 160 MB text, indexed with little address space: documents that
// do not fit are skipped, or the run stops with a message; it never aborts.
TEST_F(QelmcatCli, IndexWithLittleMemoryNeverAborts) {
    const std::string cd = path("cd");
    std::filesystem::create_directories(cd + "/arvore/01");
    ASSERT_EQ(qelmcat({"create", cd + "/dbqelmcd.swd"}).exitCode, 0);
    std::string rows = "ID,descricao,nome,caminho\n";
    for (int i = 1; i <= 12; ++i)
        rows += std::to_string(i) + ",Grande " + std::to_string(i) + ",grande.txt,01/\n";
    writeFile(path("docs.csv"), rows);
    ASSERT_EQ(qelmcat({"import", cd + "/dbqelmcd.swd", "arquivos", path("docs.csv")}).exitCode, 0);
    std::string line;
    // One line is 1000 copies of "palavra " plus a newline, 8001 bytes. Written 20000 times that
    // makes 160020000 bytes, about 160 MB.
    for (int i = 0; i < 1000; ++i)
        line += "palavra ";
    line += '\n';
    std::ofstream big(cd + "/arvore/01/grande.txt", std::ios::binary);
    for (int i = 0; i < 20000; ++i)
        big << line;
    big.close();
    // Two limits on virtual memory in kilobytes, about 293 MiB and 781 MiB; the file is read in
    // full at neither.
    for (const char* kilobytes : {"300000", "800000"}) {
        SCOPED_TRACE(kilobytes);
        // Inside sh -c, "$0" is the program and "$1" the CD folder. exec replaces the shell, so
        // the ulimit applies to qelmcat and the exit code is its own. --max-mb 1024 is well above
        // the file's 160 MB.
        ProgramRun run = qelm::testing::runProgram(
            "/bin/sh", {"-c", std::string("ulimit -v ") + kilobytes + "; exec \"$0\" index \"$1\" --max-mb 1024",
                        QELMCAT_PROGRAM, cd});
        // Either ending is allowed, but both must name the memory shortage in stderr. So at both
        // limits at least one document must meet it, and a crash by signal would give neither
        // code.
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << ": " << run.err;
        EXPECT_TRUE(run.err.find("not enough memory") != std::string::npos ||
                    run.err.find("out of memory") != std::string::npos)
            << run.err;
    }
}

} // namespace
} // namespace qelm::qelmcat
