// The names a conversion derives from its source, the targets of pending
// documents, the converter's own support routines and its settings.

#include "kestrintest.h"

#include "documenttarget.h"
#include "errors.h"
#include "utilities.h"

#include <registry/registry.h>

#include <thread>

namespace kestrintest {
namespace {

using qelm::registry::HKEY_LOCAL_MACHINE;

// Each test of this fixture runs under its own QELM_ROOT, so registry values set here go away with
// the test's folder.
class KestrinNamesTest : public TempRoot {};

TEST_F(KestrinNamesTest, PrinterNamesFollowTheSourceName) {
    // The reader is registered so that printerFolder(), which follows from that registration, is
    // the outFolder every name must carry.
    registerReader();
    const std::string out = printerFolder().string() + "/";
    struct Case {
        std::string source, kind, pdfName, logName;
    } cases[] = {
        {"/docs/memorial.doc", "DOC", "Microsoft Word - memorial.pdf", "Microsoft Word - memorial.log"},
        {"/docs/PLANILHA.XLS", "XLS", "PLANILHA.pdf", "PLANILHA.log"},
        {"/docs/planta.Cdr", "CDR", "planta.pdf", "planta.log"},
        {"/docs/memória.doc", "DOC", "Microsoft Word - memória.pdf", "Microsoft Word - memória.log"},
        // Only the last three characters tell the kind; the name keeps everything but them.
        {"/docs/notes.docx", "OCX", "notes.dpdf", "notes.dlog"},
        {"/docs/abc", "ABC", "pdf", "log"},
    };
    // The kind is the last three characters upper-cased, and the stem is everything before them.
    // DOC sources gain a prefix on the PDF and log names, while other kinds keep the bare stem.
    // For "/docs/abc" all three characters are the kind, so the stem is empty and the names are
    // just "pdf" and "log".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const ConversionNames names = conversionNames(c.source);
        // name is the source's whole file name, extension included.
        EXPECT_EQ(names.name, fs::path(c.source).filename().string());
        EXPECT_EQ(names.kind, c.kind);
        EXPECT_EQ(names.pdfName, c.pdfName);
        EXPECT_EQ(names.logName, c.logName);
        EXPECT_EQ(names.outFolder, out);
    }
}

TEST_F(KestrinNamesTest, ShortNameIsAnErrorBeforeAnyAttempt) {
    try {
        // A two-character name is shorter than the three characters the kind needs, so
        // conversionNames throws ConverterError carrying kInvalidProcedureCall instead of
        // returning.
        conversionNames("/docs/ab");
        FAIL() << "a two-character name has no extension to cut";
    } catch (const ConverterError& error) {
        EXPECT_EQ(error.number(), kInvalidProcedureCall);
    }
}

TEST_F(KestrinNamesTest, PrinterFolderBesideTheRegisteredAcrobat) {
    // With no reader registered there is no path to build on, and the printer folder is the bare
    // relative name.
    EXPECT_EQ(pdfOutputFolder(), "PDF Output/") << "no reader registered: relative to the current folder";
    const char* acrobatKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Acrobat.exe";
    // The registered path has blanks around it, which GetAcrobatPath trims. pdfOutputFolder keeps
    // the path up to its last slash and appends "PDF Output/": ".../Acrobat" loses "Acrobat",
    // while ".../Reader/" below keeps "Reader".
    qelm::registry::Key::create(HKEY_LOCAL_MACHINE, acrobatKey).setText("Path", "  /opt/Adobe/Acrobat 4.0/Acrobat ");
    EXPECT_EQ(GetAcrobatPath(), "/opt/Adobe/Acrobat 4.0/Acrobat");
    EXPECT_EQ(pdfOutputFolder(), "/opt/Adobe/Acrobat 4.0/PDF Output/");
    // Once both keys exist the reader's key wins, even though the other one was written first.
    qelm::registry::Key::create(HKEY_LOCAL_MACHINE, kReaderKey).setText("Path", "/opt/Adobe/Reader 5/Reader/");
    EXPECT_EQ(GetAcrobatPath(), "/opt/Adobe/Reader 5/Reader/") << "the reader's key comes first";
    EXPECT_EQ(pdfOutputFolder(), "/opt/Adobe/Reader 5/Reader/PDF Output/");
}

// Each level of caminho is cut to its first six characters and lower-cased, and so is the code,
// with ".pdf" added. "AAAAAA_BBBBBBCC" gives level one from characters 1 to 6, skips the "_",
// takes "BBBBBB" and drops "CC". "ABC" leaves level two empty, hence the double slash. "ÁREA01" is
// six characters but seven bytes and comes out whole, so the cut counts characters and
// lower-casing covers accented letters.
TEST(KestrinDocumentTarget, TwoLevelsBelowTheRootLowerCased) {
    struct Case {
        std::string caminho, codigo, target;
    } cases[] = {
        {"010203/040506", "AB0101", "/r/I/arvore/010203/040506/ab0101.pdf"},
        {"ABCDEF/GHIJKL", "Xy17", "/r/I/arvore/abcdef/ghijkl/xy17.pdf"},
        // Character 7 is not looked at; levels are cut at 6 characters.
        {"AAAAAA_BBBBBBCC", "c", "/r/I/arvore/aaaaaa/bbbbbb/c.pdf"},
        {"ABC", "d", "/r/I/arvore/abc//d.pdf"},
        {"ÁREA01/SEÇÃO1", "Ç1", "/r/I/arvore/área01/seção1/ç1.pdf"},
        {"01..02/03..04", "a..b", "/r/I/arvore/01..02/03..04/a..b.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caminho + " " + c.codigo);
        const DocumentTarget target = documentTarget("/r/I/arvore/", c.caminho, c.codigo);
        EXPECT_EQ(target.target, c.target);
        // folder2 is the target's folder without its trailing slash.
        EXPECT_EQ(target.folder2 + "/", c.target.substr(0, c.target.rfind('/') + 1));
        // An empty refusal means the target was accepted.
        EXPECT_TRUE(target.refusal.empty()) << target.refusal;
    }
    // The root is kept as configured: file names are case-sensitive here.
    EXPECT_EQ(documentTarget("/Data/Arvore/", "AB0001/CD0002", "EF").target, "/Data/Arvore/ab0001/cd0002/ef.pdf");
}

// Each case puts "..", ".", a slash of either kind or a NUL into a level or the code. Only that
// the refusal is non-empty is checked, not its wording.
TEST(KestrinDocumentTarget, CodesLeadingOutsideTheRootAreRefused) {
    struct Case {
        std::string caminho, codigo, why;
    } cases[] = {
        {"../../x/040506", "AB0101", "level 1 climbs out"},
        {"010203/..", "AB0101", "level 2 climbs out"},
        {"010203/.", "AB0101", "level 2 names its own folder"},
        {"01/203/040506", "AB0101", "a separator inside level 1"},
        {"010203/04\\506", "AB0101", "the other platform's separator"},
        {"010203/040506", "../../../etc/x", "the code climbs out"},
        {"010203/040506", "a/b", "a separator in the code"},
        {std::string("010203/04") + '\0' + "506", "AB", "a NUL in a level"},
    };
    // The NUL case is built by std::string concatenation, because a literal alone would end at the
    // NUL.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(documentTarget("/r/I/arvore/", c.caminho, c.codigo).refusal.empty());
    }
}

TEST(KestrinDocumentTarget, SeventeenAtCharactersThreeAndFour) {
    // Only characters three and four are looked at: "17" there marks the code, "17" anywhere else
    // does not, and codes shorter than four characters are never marked.
    EXPECT_TRUE(isNeverConverted("AB1701"));
    EXPECT_TRUE(isNeverConverted("xx17"));
    EXPECT_FALSE(isNeverConverted("1701AB"));
    EXPECT_FALSE(isNeverConverted("AB7101"));
    EXPECT_FALSE(isNeverConverted("AB1"));
    EXPECT_FALSE(isNeverConverted(""));
}

TEST(KestrinPathPieces, FolderAndNameAreComplements) {
    for (const std::string path : {"/dir/file.htm", "file.htm", "/dir/", "", "a\\b\\c"}) {
        SCOPED_TRACE(path);
        // StripFileName keeps the path up to and including the last "/" and StripPathFile keeps
        // the rest, so joined they give the path back, even for empty and folder-only paths.
        EXPECT_EQ(StripFileName(path) + StripPathFile(path), path);
    }
    EXPECT_EQ(StripFileName("/dir/file.htm"), "/dir/");
    EXPECT_EQ(StripPathFile("/dir/file.htm"), "file.htm");
    EXPECT_EQ(StripFileName("file.htm"), "");
    EXPECT_EQ(StripPathFile("/dir/"), "");
    EXPECT_EQ(StripPathFile("a\\b\\c"), "a\\b\\c") << "only this platform's separator counts";
}

class KestrinFilesTest : public TempRoot {};

TEST_F(KestrinFilesTest, EraseFileTakesPatternsAndFailsSilently) {
    for (const char* name : {"a.tmp", "b.tmp", "c.pdf", "ab.tmpx"})
        writeFile(folder() / "d" / name, "x");
    // EraseFile takes a shell-style pattern and returns true when something was erased: "*.tmp"
    // takes a.tmp and b.tmp but not ab.tmpx.
    EXPECT_TRUE(EraseFile((folder() / "d" / "*.tmp").string()));
    EXPECT_EQ(namesIn(folder() / "d"), (std::vector<std::string>{"ab.tmpx", "c.pdf"}));
    // "?" matches one character, so only c.pdf goes.
    EXPECT_TRUE(EraseFile((folder() / "d" / "?.pdf").string()));
    EXPECT_FALSE(EraseFile((folder() / "d" / "c.pdf").string())) << "nothing left to erase";
    // A missing folder and a path naming a folder both return false rather than throwing.
    EXPECT_FALSE(EraseFile((folder() / "nofolder" / "*.tmp").string()));
    EXPECT_FALSE(EraseFile((folder() / "d").string())) << "a folder is not erased";
    EXPECT_TRUE(fs::is_directory(folder() / "d"));
}

class KestrinSettingsTest : public TempRoot {};

TEST_F(KestrinSettingsTest, DefaultsAndValuesBesideTheServerName) {
    // With nothing stored, read gives the built-in password, a destination root of I/arvore/ below
    // QELM_ROOT, and a log wait of 120 seconds.
    ConverterSettings settings = ConverterSettings::read();
    EXPECT_EQ(settings.password, "tavrok");
    EXPECT_EQ(settings.destinationRoot, (root() / "I" / "arvore").string() + "/");
    EXPECT_EQ(settings.logWait, std::chrono::seconds(120));

    setSetting(kPasswordValue, "s3cret");
    setSetting(kRootValue, "/srv/Arvore");
    // Values are stored as text. The root gets a trailing "/" appended, and the wait is read as
    // fractional seconds, so "2.5" becomes 2500 ms.
    setSetting(kLogWaitValue, "2.5");
    settings = ConverterSettings::read();
    EXPECT_EQ(settings.password, "s3cret");
    EXPECT_EQ(settings.destinationRoot, "/srv/Arvore/");
    EXPECT_EQ(settings.logWait, std::chrono::milliseconds(2500));

    // A DWORD value is read as well, as whole seconds.
    qelm::registry::Key::create(HKEY_LOCAL_MACHINE, kSettingsKey).setDword(kLogWaitValue, 7);
    EXPECT_EQ(ConverterSettings::read().logWait, std::chrono::seconds(7));
    // Zero, negative, non-numeric and empty text each fall back to the 120-second default.
    for (const char* bad : {"0", "-3", "soon", ""}) {
        setSetting(kLogWaitValue, bad);
        EXPECT_EQ(ConverterSettings::read().logWait, std::chrono::seconds(120)) << bad;
    }
}

TEST_F(KestrinSettingsTest, WorkersDefaultToTheProcessors) {
    // hardware_concurrency may report 0, so at least 1 is used. The default is that count capped
    // at kMostWorkers.
    const int processors = int(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(ConverterSettings::read().workers, std::min(processors, kMostWorkers));
    struct Case {
        const char* text;
        int workers; // 0: the default
    } cases[] = {{"1", 1}, {"3", 3}, {"64", 64}, {"0", 0}, {"65", 0}, {"2.5", 0}, {"-1", 0}, {"many", 0}};
    // Only whole numbers from 1 to 64 are taken. "0", "65", a fraction, a negative or a word each
    // give the default.
    for (const Case& c : cases) {
        setSetting(kWorkersValue, c.text);
        EXPECT_EQ(ConverterSettings::read().workers, c.workers ? c.workers : std::min(processors, kMostWorkers))
            << c.text;
    }
    // A DWORD value for the worker count is accepted as well.
    qelm::registry::Key::create(HKEY_LOCAL_MACHINE, kSettingsKey).setDword(kWorkersValue, 5);
    EXPECT_EQ(ConverterSettings::read().workers, 5);
}

} // namespace
} // namespace kestrintest
