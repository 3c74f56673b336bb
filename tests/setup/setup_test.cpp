// setup from a CD folder assembled from the build, unattended, each test in a
// QELM_ROOT of its own.

#include "cdfolder.h"
#include "setuprun.h"

#include <registry/key.h>
#include <testsupport/temproot.h>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace setuptest;
using namespace qelm::registry;

// Registry prefix for readers; the program name is appended, as in kAppPaths + "AcroRd32.exe". The
// tests register readers under both AcroRd32.exe and Acrobat.exe.
constexpr const char* kAppPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
// Printed on standard error when no reader is registered. The tests compare it exactly, newline
// included.
constexpr const char* kReaderQuestion = "[Aviso ao Usuário] Sr. Usuário, o programa Acrobat Reader 4.0 ou Superior "
                                        "não foi encontrado no seu sistema, Deseja Instalar-lo Agora?\n";
// Follows kReaderQuestion when the answer is "no" and setup gives up.
constexpr const char* kCannotStart = "[Aviso ao Usuário] Sr. usuário este programa não pode ser iniciado\n";
// The start of every failure report: the title, then what did not happen.
constexpr const char* kFailure = "[setup] Sr. usuário, a instalação não pôde ser concluída: ";
// Also the exit code after a "yes" that only ran the reader installer.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
// Code for a declined reader installation; nothing is copied or started.
constexpr int kExitDeclined = 2;

// The registry calls of the test itself go to the same hive as setup's.
class SetupTest : public qelm::testing::TempRoot {
protected:
    void SetUp() override {
        // Runs first, because folder() and root() come from TempRoot. m_cd is only a path here;
        // each test builds it with assembleCd.
        TempRoot::SetUp();
        m_base = folder();
        m_root = root();
        m_cd = m_base / "cd";
    }

    // answer is the unattended reply to kReaderQuestion. fileSizeLimit is passed on to
    // runUnattended; the copy-failure test uses it to make writes stop at a quarter of the
    // catalogue.
    SetupRun run(const std::string& answer = "yes", std::optional<rlim_t> fileSizeLimit = std::nullopt) {
        return runUnattended(m_cd / "setup", m_root, answer, fileSizeLimit);
    }

    static void registerReader(const std::string& program, const std::string& path) {
        // Fatal assertions in a helper return only from the helper, so the calling test goes on
        // after a failed registration.
        ASSERT_EQ(Key::create(HKEY_LOCAL_MACHINE, std::string(kAppPaths) + program).setText("Path", path),
                  ERROR_SUCCESS);
    }

    // The viewer's starts, one line each: its path and what it saw of QELM_HIDDEN.
    std::vector<std::string> viewerStarts() const {
        std::vector<std::string> lines;
        // Tests that start no viewer expect an empty list here, so an absent record must read as
        // no lines.
        std::istringstream record(readFile(m_root / kViewerRecord));
        for (std::string line; std::getline(record, line);)
            lines.push_back(line);
        return lines;
    }
    // A start with QELM_HIDDEN unset or empty, so this value means the viewer ran in a normal
    // window.
    std::string viewerStart() const { return (m_cd / "qelmview").string() + " hidden="; }

    // Where setup installs: the "system" folder under the test's QELM_ROOT.
    fs::path system(const std::string& name) const { return m_root / "system" / name; }
    fs::path cd(const std::string& name) const { return m_cd / name; }

    // The library registered as the support class's server, if it is.
    static std::optional<std::string> registeredServer() {
        // The unnamed value of InprocServer32 under the support class. It is nullopt once the
        // class tree is deleted or was never registered.
        return Key::open(HKEY_CLASSES_ROOT, std::string("CLSID\\") + QELM_SUPPORT_CLSID + "\\InprocServer32").text("");
    }

    void expectInstalled() const {
        // The installed catalogue keeps the CD date, the library keeps the CD copy's date, and the
        // registration names the copy in the system folder, not the one on the CD.
        EXPECT_EQ(readFile(system("dbqelmcd.swd")), readFile(cd("dbqelmcd.swd")));
        EXPECT_EQ(modifiedTime(system("dbqelmcd.swd")), kCatalogueTime);
        EXPECT_EQ(readFile(system("halvik.so")), readFile(cd("halvik.so")));
        EXPECT_EQ(modifiedTime(system("halvik.so")), modifiedTime(cd("halvik.so")));
        EXPECT_EQ(registeredServer(), system("halvik.so").string());
    }

    fs::path m_base;
    fs::path m_root;
    fs::path m_cd;
};

bool ownerMayWrite(const fs::path& file) {
    // fs::status follows links, so for a linked catalogue this reads the target's mode.
    return (fs::status(file).permissions() & fs::perms::owner_write) != fs::perms::none;
}

TEST_F(SetupTest, NoReaderAndNoEndsWithNothingDone) {
    assembleCd(m_cd);
    // No reader key is registered, so setup asks; "no" must end with the declined code.
    const SetupRun result = run("no");
    EXPECT_EQ(result.exitCode, kExitDeclined) << result.errors;
    EXPECT_EQ(result.errors, std::string(kReaderQuestion) + kCannotStart);
    EXPECT_FALSE(fs::exists(system("dbqelmcd.swd")));
    // Declining must not create the reader key as a side effect.
    EXPECT_FALSE(Key::open(HKEY_LOCAL_MACHINE, std::string(kAppPaths) + "AcroRd32.exe").isOpen());
    EXPECT_TRUE(viewerStarts().empty());
}

TEST_F(SetupTest, NoReaderAndYesRunsTheInstallerOnlyThenASecondRunProceeds) {
    assembleCd(m_cd);
    // "yes" runs utils/ar500ptb. The installer registers a reader under QELM_ROOT, and setup then
    // stops without installing anything.
    const SetupRun first = run("yes");
    EXPECT_EQ(first.exitCode, kExitDone) << first.errors;
    EXPECT_EQ(first.errors.rfind(kReaderQuestion, 0), 0u) << first.errors;
    EXPECT_EQ(first.errors.find(kCannotStart), std::string::npos);
    const fs::path reader = m_root / "acrobat" / "Reader";
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, std::string(kAppPaths) + "AcroRd32.exe").text("Path"), reader.string());
    EXPECT_TRUE(fs::is_directory(reader));
    EXPECT_NE(first.errors.find(reader.string()), std::string::npos) << "the installer tells where: " << first.errors;
    EXPECT_FALSE(fs::exists(system("dbqelmcd.swd")));
    EXPECT_FALSE(fs::exists(system("regsvr32")));
    EXPECT_TRUE(viewerStarts().empty());

    // Now that the installer's key exists, the question is not asked, so the "no" answer is never
    // read and installation proceeds.
    const SetupRun second = run("no");
    EXPECT_EQ(second.exitCode, kExitDone) << second.errors;
    EXPECT_EQ(second.errors, "");
    expectInstalled();
    EXPECT_EQ(viewerStarts(), std::vector<std::string>{viewerStart()});
}

TEST_F(SetupTest, NoReaderAndYesWithoutTheInstallerIsReported) {
    assembleCd(m_cd);
    fs::remove(cd("utils/ar500ptb"));
    const SetupRun result = run("yes");
    EXPECT_EQ(result.exitCode, kExitFailed) << result.errors;
    // The report comes right after the question. It names the missing installer's path; the reason
    // that follows the path is not compared.
    const std::string report = std::string(kFailure) +
                               "o instalador do leitor de PDF não pôde ser iniciado.\n(cannot start " +
                               cd("utils/ar500ptb").string();
    EXPECT_EQ(result.errors.rfind(std::string(kReaderQuestion) + report, 0), 0u) << result.errors;
    EXPECT_NE(result.errors.find("O programa não foi iniciado."), std::string::npos) << result.errors;
    EXPECT_FALSE(fs::exists(system("dbqelmcd.swd")));
    EXPECT_TRUE(viewerStarts().empty());
}

TEST_F(SetupTest, FirstInstallCopiesRegistersAndStartsTheViewer) {
    assembleCd(m_cd);
    registerReader("AcroRd32.exe", "/opt/reader");
    const SetupRun result = run();
    EXPECT_EQ(result.exitCode, kExitDone) << result.errors;
    EXPECT_EQ(result.errors, "");
    expectInstalled();
    // The read-only CD file is writable once installed.
    EXPECT_TRUE(ownerMayWrite(system("dbqelmcd.swd")));
    // The registration tool is installed under a new name, regsvr32, with the same bytes and mode
    // as rgsvr.swd.
    EXPECT_EQ(readFile(system("regsvr32")), readFile(cd("rgsvr.swd")));
    EXPECT_EQ(fs::status(system("regsvr32")).permissions(), fs::status(cd("rgsvr.swd")).permissions());
    // Started in a normal window: no hiding passed on.
    EXPECT_EQ(viewerStarts(), std::vector<std::string>{viewerStart()});
}

TEST_F(SetupTest, TheCdsEditionKeyAndUpdateAddressGoIntoTheSystemFolder) {
    assembleCd(m_cd);
    registerReader("AcroRd32.exe", "/opt/reader");
    // A CD without the edition key installs without one; the files are added only on a run where
    // the CD holds them.
    const SetupRun without = run();
    EXPECT_EQ(without.exitCode, kExitDone) << without.errors;
    EXPECT_FALSE(fs::exists(system("edicao.pub")));
    writeFile(cd("edicao.pub"), "ed25519 " + std::string(64, '1') + "\n");
    writeFile(cd("atualizacao.url"), "https://editor.example/atualizacoes/\n");
    const SetupRun with = run();
    EXPECT_EQ(with.exitCode, kExitDone) << with.errors;
    EXPECT_EQ(readFile(system("edicao.pub")), readFile(cd("edicao.pub")));
    EXPECT_EQ(readFile(system("atualizacao.url")), readFile(cd("atualizacao.url")));
}

TEST_F(SetupTest, SecondRunWithAllCurrentCopiesAndRegistersNothing) {
    assembleCd(m_cd);
    registerReader("AcroRd32.exe", "/opt/reader");
    ASSERT_EQ(run().exitCode, kExitDone);
    // A current library that is not registered stays unregistered.
    ASSERT_EQ(Key::open(HKEY_CLASSES_ROOT, "CLSID").deleteTree(QELM_SUPPORT_CLSID), ERROR_SUCCESS);
    const char* installed[] = {"dbqelmcd.swd", "regsvr32", "halvik.so"};
    // An unchanged inode is taken as the sign that the file was not replaced.
    std::vector<unsigned long long> before;
    for (const char* name : installed)
        before.push_back(inode(system(name)));

    const SetupRun second = run();
    EXPECT_EQ(second.exitCode, kExitDone) << second.errors;
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(inode(system(installed[i])), before[i]) << installed[i] << " was copied again";
    EXPECT_EQ(registeredServer(), std::nullopt);
    // One start from each of the two successful runs.
    EXPECT_EQ(viewerStarts().size(), 2u);
}

// Parameter: seconds added to kCatalogueTime for the installed catalogue's date.
class SetupCatalogueDateTest : public SetupTest, public ::testing::WithParamInterface<std::time_t> {};

TEST_P(SetupCatalogueDateTest, OlderOrNewerCatalogueIsReplaced) {
    assembleCd(m_cd);
    registerReader("AcroRd32.exe", "/opt/reader");
    fs::create_directories(m_root / "system");
    // Seed 'x' makes bytes different from the CD catalogue's 'C', so a replacement is visible in
    // the content.
    writeFile(system("dbqelmcd.swd"), catalogueBytes('x'));
    setModifiedTime(system("dbqelmcd.swd"), kCatalogueTime + GetParam());

    const SetupRun result = run();
    EXPECT_EQ(result.exitCode, kExitDone) << result.errors;
    EXPECT_EQ(readFile(system("dbqelmcd.swd")), readFile(cd("dbqelmcd.swd")));
    EXPECT_EQ(modifiedTime(system("dbqelmcd.swd")), kCatalogueTime);
    // The replacement must not keep the CD file's read-only mode.
    EXPECT_TRUE(ownerMayWrite(system("dbqelmcd.swd")));
    EXPECT_EQ(viewerStarts().size(), 1u);
}

// An hour older, a second older (dates count to the second), an hour newer.
INSTANTIATE_TEST_SUITE_P(Offsets, SetupCatalogueDateTest, ::testing::Values(-3600, -1, 3600));

TEST_F(SetupTest, OutOfDateLibraryIsUnregisteredReplacedAndRegisteredAgain) {
    assembleCd(m_cd);
    registerReader("AcroRd32.exe", "/opt/reader");
    ASSERT_EQ(run().exitCode, kExitDone);
    // A value only the old registration has: gone once it was unregistered.
    const std::string classKey = std::string("CLSID\\") + QELM_SUPPORT_CLSID;
    // A value only the old registration holds. Finding it gone shows that the old library was
    // unregistered before the new one was registered.
    ASSERT_EQ(Key::open(HKEY_CLASSES_ROOT, classKey).setText("OldRegistration", "1"), ERROR_SUCCESS);
    // One day (86400 s) older than the CD library, so the installed copy is out of date.
    setModifiedTime(system("halvik.so"), modifiedTime(cd("halvik.so")) - 86400);
    const unsigned long long oldLibrary = inode(system("halvik.so"));

    const SetupRun result = run();
    EXPECT_EQ(result.exitCode, kExitDone) << result.errors;
    EXPECT_NE(inode(system("halvik.so")), oldLibrary);
    expectInstalled();
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, classKey).text("OldRegistration"), std::nullopt);
}

// acroRd32 and acrobat are the Path values for the two App Paths keys, with nullopt meaning no
// key; present says whether setup should find a reader.
struct ReaderCase {
    const char* name;
    std::optional<std::string> acroRd32;
    std::optional<std::string> acrobat;
    bool present;
};

void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.name;
}

class SetupReaderTest : public SetupTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(SetupReaderTest, ReaderFoundThroughEitherKey) {
    const ReaderCase& c = GetParam();
    assembleCd(m_cd);
    if (c.acroRd32)
        registerReader("AcroRd32.exe", *c.acroRd32);
    if (c.acrobat)
        registerReader("Acrobat.exe", *c.acrobat);
    // The answer "no" turns a missing reader into the declined exit rather than an installer run.
    const SetupRun result = run("no");
    if (c.present) {
        EXPECT_EQ(result.exitCode, kExitDone) << result.errors;
        EXPECT_EQ(result.errors, "");
        expectInstalled();
        EXPECT_EQ(viewerStarts().size(), 1u);
    } else {
        EXPECT_EQ(result.exitCode, kExitDeclined) << result.errors;
        EXPECT_EQ(result.errors, std::string(kReaderQuestion) + kCannotStart);
        EXPECT_FALSE(fs::exists(system("dbqelmcd.swd")));
        EXPECT_TRUE(viewerStarts().empty());
    }
}

// Blank values count as no reader; blanks around a path do not. For example,
// BlankReaderFullAcrobat has AcroRd32 set to "   ", and the reader is still found through the
// Acrobat key.
const ReaderCase kReaderCases[] = {
    {"OnlyAcrobat", std::nullopt, "/opt/acrobat", true},
    {"BlankReaderFullAcrobat", "   ", "/opt/acrobat", true},
    {"ReaderWithBlanksAround", "  /opt/reader ", std::nullopt, true},
    {"BlankOnly", "   ", std::nullopt, false},
    {"BothBlank", " ", "  ", false},
    {"EmptyValue", "", std::nullopt, false},
};

INSTANTIATE_TEST_SUITE_P(Keys, SetupReaderTest, ::testing::ValuesIn(kReaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupTest, CdWithoutLibraryStillStartsTheViewer) {
    // Without a library, the catalogue is still installed and the viewer still starts; nothing is
    // registered.
    assembleCd(m_cd, {.library = false});
    registerReader("AcroRd32.exe", "/opt/reader");
    const SetupRun result = run();
    EXPECT_EQ(result.exitCode, kExitDone) << result.errors;
    EXPECT_EQ(readFile(system("dbqelmcd.swd")), readFile(cd("dbqelmcd.swd")));
    EXPECT_FALSE(fs::exists(system("halvik.so")));
    EXPECT_EQ(registeredServer(), std::nullopt);
    EXPECT_EQ(viewerStarts(), std::vector<std::string>{viewerStart()});
}

TEST_F(SetupTest, ReadOnlyCurrentCatalogueIsMadeWritableNotCopied) {
    assembleCd(m_cd);
    registerReader("AcroRd32.exe", "/opt/reader");
    fs::create_directories(m_root / "system");
    // An installed catalogue with the CD's bytes and date but read-only. setup must make it
    // writable in place, keeping the same inode, instead of copying it.
    fs::copy_file(cd("dbqelmcd.swd"), system("dbqelmcd.swd"));
    setModifiedTime(system("dbqelmcd.swd"), kCatalogueTime);
    fs::permissions(system("dbqelmcd.swd"), fs::perms::owner_read | fs::perms::group_read);
    const unsigned long long before = inode(system("dbqelmcd.swd"));

    const SetupRun result = run();
    EXPECT_EQ(result.exitCode, kExitDone) << result.errors;
    EXPECT_TRUE(ownerMayWrite(system("dbqelmcd.swd")));
    EXPECT_EQ(inode(system("dbqelmcd.swd")), before);
}

// Leaves no temporary file behind in the system folder either.
void expectOnlyFiles(const fs::path& folder, std::vector<std::string> names) {
    // names is taken by value so it can be sorted here. Both lists are sorted because directory
    // order is unspecified.
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(found, names);
}

TEST_F(SetupTest, CatalogueCopyFailingMidwayLeavesThePreviousFile) {
    assembleCd(m_cd);
    registerReader("AcroRd32.exe", "/opt/reader");
    fs::create_directories(m_root / "system");
    const std::string previous = catalogueBytes('p');
    writeFile(system("dbqelmcd.swd"), previous);
    // A day older than the CD catalogue, so setup tries to replace it.
    setModifiedTime(system("dbqelmcd.swd"), kCatalogueTime - 86400);

    // Writes stop at a quarter of the catalogue.
    const SetupRun result = run("yes", kCatalogueSize / 4);
    EXPECT_EQ(result.exitCode, kExitFailed) << result.errors;
    EXPECT_EQ(result.errors.rfind(std::string(kFailure) + "o arquivo dbqelmcd.swd não pôde ser copiado", 0), 0u)
        << result.errors;
    EXPECT_NE(result.errors.find(system("dbqelmcd.swd").string()), std::string::npos) << result.errors;
    // Content and date are unchanged, and expectOnlyFiles shows that no partial or temporary copy
    // is left beside the catalogue.
    EXPECT_EQ(readFile(system("dbqelmcd.swd")), previous);
    EXPECT_EQ(modifiedTime(system("dbqelmcd.swd")), kCatalogueTime - 86400);
    expectOnlyFiles(m_root / "system", {"dbqelmcd.swd"});
    EXPECT_TRUE(viewerStarts().empty());
}

// content is the CD to assemble, with one file left out. named is that file, and the failure
// message must contain its CD path.
struct MissingCase {
    const char* name;
    CdContent content;
    const char* named; // the CD file the message names
};

void PrintTo(const MissingCase& c, std::ostream* out) {
    *out << c.name;
}

class SetupMissingFileTest : public SetupTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(SetupMissingFileTest, FirstInstallFailsNamingTheFileAndStartsNothing) {
    const MissingCase& c = GetParam();
    assembleCd(m_cd, c.content);
    registerReader("AcroRd32.exe", "/opt/reader");
    const SetupRun result = run();
    EXPECT_EQ(result.exitCode, kExitFailed) << result.errors;
    EXPECT_EQ(result.errors.rfind(kFailure, 0), 0u) << result.errors;
    EXPECT_NE(result.errors.find(cd(c.named).string()), std::string::npos) << result.errors;
    // No library is installed when a required CD file is missing, even though halvik.so is on the
    // CD.
    EXPECT_FALSE(fs::exists(system("halvik.so")));
    EXPECT_TRUE(viewerStarts().empty());
}

const MissingCase kMissingCases[] = {
    {"Catalogue", {.catalogue = false}, "dbqelmcd.swd"},
    {"RegistrationTool", {.registrationTool = false}, "rgsvr.swd"},
};

INSTANTIATE_TEST_SUITE_P(Cd, SetupMissingFileTest, ::testing::ValuesIn(kMissingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A CD catalogue that is not a catalogue never takes the place of one.
struct BadCatalogueCase {
    const char* name;
    // make builds the bad catalogue at the given path; the CD file has already been removed, so
    // the path is free.
    std::function<void(const fs::path& catalogue)> make;
    // The words that follow "o catálogo dbqelmcd.swd do CD " in the report.
    const char* fault;
};

void PrintTo(const BadCatalogueCase& c, std::ostream* out) {
    *out << c.name;
}

class SetupBadCatalogueTest : public SetupTest, public ::testing::WithParamInterface<BadCatalogueCase> {};

TEST_P(SetupBadCatalogueTest, IsReportedAndNeverInstalled) {
    const BadCatalogueCase& c = GetParam();
    assembleCd(m_cd);
    // create_symlink and copy_file without overwrite options fail on an existing path, so the
    // assembled catalogue goes first.
    fs::remove(cd("dbqelmcd.swd"));
    c.make(cd("dbqelmcd.swd"));
    registerReader("AcroRd32.exe", "/opt/reader");
    // The link case points at /etc/passwd. Its bytes and mode are saved so the test can check that
    // setup neither wrote through the link nor changed the target's mode.
    const std::string passwords = readFile("/etc/passwd");
    const fs::perms passwordsMode = fs::status("/etc/passwd").permissions();

    // First with nothing installed, then over a good catalogue of another date.
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "over an installed catalogue" : "first installation");
        const std::string good = catalogueBytes('g');
        if (installed) {
            writeFile(system("dbqelmcd.swd"), good);
            // A day older than the CD date, so a valid CD catalogue would have replaced it; the
            // bad one must not.
            setModifiedTime(system("dbqelmcd.swd"), kCatalogueTime - 86400);
        }
        const SetupRun result = run();
        EXPECT_EQ(result.exitCode, kExitFailed) << result.errors;
        const std::string what = std::string(kFailure) + "o catálogo dbqelmcd.swd do CD " + c.fault;
        EXPECT_EQ(result.errors.rfind(what, 0), 0u) << result.errors;
        EXPECT_NE(result.errors.find(cd("dbqelmcd.swd").string()), std::string::npos) << result.errors;
        if (installed) {
            EXPECT_NE(result.errors.find("o catálogo já instalado foi mantido"), std::string::npos) << result.errors;
            EXPECT_EQ(readFile(system("dbqelmcd.swd")), good);
            EXPECT_EQ(modifiedTime(system("dbqelmcd.swd")), kCatalogueTime - 86400);
            // No temporary copy is left next to the kept catalogue.
            expectOnlyFiles(m_root / "system", {"dbqelmcd.swd"});
        } else {
            EXPECT_FALSE(fs::exists(system("dbqelmcd.swd")));
        }
        EXPECT_FALSE(fs::exists(system("halvik.so")));
        EXPECT_TRUE(viewerStarts().empty());
    }
    EXPECT_EQ(readFile("/etc/passwd"), passwords);
    EXPECT_EQ(fs::status("/etc/passwd").permissions(), passwordsMode);
}

// Creates or opens an SQLite file, runs sql and dates it an hour after kCatalogueTime. A failed
// open ends only this helper.
void sqliteWithout(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    setModifiedTime(file, kCatalogueTime + 3600);
}

const BadCatalogueCase kBadCatalogues[] = {
    {"Empty",
     [](const fs::path& file) {
         writeFile(file, "");
         // An hour past kCatalogueTime is newer than the installed copy, which is a day older, so
         // only the content check can stop the replacement.
         setModifiedTime(file, kCatalogueTime + 3600); // newer than the installed one
     },
     "está vazio"},
    {"LinkToPasswords", [](const fs::path& file) { fs::create_symlink("/etc/passwd", file); }, "é um link simbólico"},
    {"NotSqlite",
     [](const fs::path& file) {
         writeFile(file, std::string(4096, 'x'));
         setModifiedTime(file, kCatalogueTime + 3600);
     },
     "não é um banco de dados de catálogo"},
    {"SqliteWithoutTheMaterials",
     [](const fs::path& file) {
         // Four of the five catalogue tables; tabela_materiais is left out.
         sqliteWithout(file, "CREATE TABLE diretorios (a); CREATE TABLE subdiretorios (a); CREATE TABLE arquivos (a);"
                             "CREATE TABLE tabela_precos (a);");
     },
     "não tem a tabela tabela_materiais"},
};

INSTANTIATE_TEST_SUITE_P(Cd, SetupBadCatalogueTest, ::testing::ValuesIn(kBadCatalogues),
                         [](const auto& info) { return std::string(info.param.name); });

// The support library on the CD swapped for one the registration tool refuses.
struct BadLibraryCase {
    const char* name;
    std::function<void(const fs::path& library)> make;
};

void PrintTo(const BadLibraryCase& c, std::ostream* out) {
    *out << c.name;
}

// A shared library of the system that is no component: it loads but has no
// registration entry point.
fs::path anotherLibrary() {
    // dladdr gives the file of the loaded shared object that holds sqlite3_libversion. If none is
    // found, the path is empty and the tests using it stop at their ASSERT.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&sqlite3_libversion), &info) == 0 || !info.dli_fname)
        return {};
    // canonical resolves links, so copy_file copies the library file itself.
    return fs::canonical(info.dli_fname);
}

const BadLibraryCase kBadLibraries[] = {
    {"AnotherLibrary", [](const fs::path& library) { fs::copy_file(anotherLibrary(), library); }},
    {"Truncated",
     [](const fs::path& library) {
         // The first 100000 bytes of the real library. owner_all replaces every mode bit, leaving
         // it owner-only and executable.
         writeFile(library, readFile(QELM_SUPPORT_LIBRARY).substr(0, 100000));
         fs::permissions(library, fs::perms::owner_all);
     }},
    {"NotALibrary", [](const fs::path& library) { writeFile(library, "not a library\n"); }},
};

class SetupBadLibraryTest : public SetupTest, public ::testing::WithParamInterface<BadLibraryCase> {
protected:
    void useBadLibrary() {
        // The CD copy is removed first so that make can create its own file at the same path.
        fs::remove(cd("halvik.so"));
        GetParam().make(cd("halvik.so"));
        // A fixed date that differs from the installed library's, so setup treats the CD copy as a
        // new version.
        setModifiedTime(cd("halvik.so"), kCatalogueTime + 86400);
    }
    void expectRegistrationFailed(const SetupRun& result) {
        EXPECT_EQ(result.exitCode, kExitFailed) << result.errors;
        // Registration is run against the system folder's copy, with regsvr32 /s; the ending after
        // "terminou " differs by case and is not compared.
        const std::string what = std::string(kFailure) + "a biblioteca halvik.so não pôde ser registrada.\n(" +
                                 system("regsvr32").string() + " /s " + system("halvik.so").string() + " terminou ";
        EXPECT_NE(result.errors.find(what), std::string::npos) << result.errors;
        EXPECT_NE(result.errors.find("O programa não foi iniciado."), std::string::npos) << result.errors;
    }
};

TEST_P(SetupBadLibraryTest, FirstInstallIsReportedAndLeavesNoLibrary) {
    ASSERT_FALSE(anotherLibrary().empty());
    assembleCd(m_cd);
    useBadLibrary();
    registerReader("AcroRd32.exe", "/opt/reader");
    // A second run checks that the failed first one left nothing that could pass as a current,
    // installed library.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt));
        const SetupRun result = run();
        expectRegistrationFailed(result);
        // Not left to pass for a current, installed library on the next run.
        EXPECT_FALSE(fs::exists(system("halvik.so")));
        EXPECT_EQ(registeredServer(), std::nullopt);
        EXPECT_TRUE(viewerStarts().empty());
    }
}

TEST_P(SetupBadLibraryTest, UpdateIsReportedAndKeepsTheRegisteredLibrary) {
    assembleCd(m_cd);
    registerReader("AcroRd32.exe", "/opt/reader");
    // A good install first, giving a registered library to keep.
    ASSERT_EQ(run().exitCode, kExitDone);
    const std::string good = readFile(system("halvik.so"));
    const std::time_t installedTime = modifiedTime(system("halvik.so"));
    useBadLibrary();

    const SetupRun result = run();
    expectRegistrationFailed(result);
    EXPECT_EQ(readFile(system("halvik.so")), good);
    EXPECT_EQ(modifiedTime(system("halvik.so")), installedTime);
    EXPECT_EQ(registeredServer(), system("halvik.so").string());
    // The rejected library leaves no temporary file beside the three installed ones.
    expectOnlyFiles(m_root / "system", {"dbqelmcd.swd", "regsvr32", "halvik.so"});
    // The failed update does not start the viewer.
    EXPECT_EQ(viewerStarts().size(), 1u) << "only the first run starts the viewer";
}

INSTANTIATE_TEST_SUITE_P(Cd, SetupBadLibraryTest, ::testing::ValuesIn(kBadLibraries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupTest, BrokenInstalledLibraryIsReplacedThoughItCannotBeUnregistered) {
    assembleCd(m_cd);
    registerReader("AcroRd32.exe", "/opt/reader");
    ASSERT_EQ(run().exitCode, kExitDone);
    // A library that cannot be loaded, dated so that setup counts it as out of date.
    writeFile(system("halvik.so"), "broken\n");
    setModifiedTime(system("halvik.so"), kCatalogueTime);

    const SetupRun result = run();
    EXPECT_EQ(result.exitCode, kExitDone) << result.errors;
    // The unregistration failure (regsvr32 /s /u) is reported as ignored, and the run still ends
    // with kExitDone.
    EXPECT_NE(result.errors.find("setup: falha ignorada: " + system("regsvr32").string() + " /s /u"), std::string::npos)
        << result.errors;
    expectInstalled();
    // One start from each of the two successful runs.
    EXPECT_EQ(viewerStarts().size(), 2u);
}

struct InstallerCase {
    const char* name;
    // Written over utils/ar500ptb in place of the reader installer; ending is how the report
    // describes the way it ended.
    const char* script; // the reader installer's stand-in
    const char* ending;
};

void PrintTo(const InstallerCase& c, std::ostream* out) {
    *out << c.name;
}

class SetupFailingInstallerTest : public SetupTest, public ::testing::WithParamInterface<InstallerCase> {};

TEST_P(SetupFailingInstallerTest, IsReportedNotTakenForDone) {
    const InstallerCase& c = GetParam();
    assembleCd(m_cd);
    writeFile(cd("utils/ar500ptb"), c.script);
    const SetupRun result = run("yes");
    EXPECT_EQ(result.exitCode, kExitFailed) << result.errors;
    const std::string report = std::string(kReaderQuestion) + kFailure +
                               "o instalador do leitor de PDF não terminou a instalação.\n(" +
                               cd("utils/ar500ptb").string() + " " + c.ending +
                               ")\nO programa não foi iniciado. Corrija o que está indicado acima e execute o setup de "
                               "novo; se o problema continuar, contate o departamento responsável.\n";
    // The whole of standard error is compared: the question, the failure line, the installer's
    // path and ending, and the closing advice.
    EXPECT_EQ(result.errors, report);
    EXPECT_FALSE(fs::exists(system("dbqelmcd.swd")));
    EXPECT_TRUE(viewerStarts().empty());
}

// exit 3 is reported as code 3. kill -KILL $$ makes the script kill itself with SIGKILL, which is
// signal 9.
const InstallerCase kFailingInstallers[] = {
    {"ExitsWithAnError", "#!/bin/sh\nexit 3\n", "terminou com o código 3"},
    {"IsKilled", "#!/bin/sh\nkill -KILL $$\n", "terminou de forma anormal (sinal 9)"},
};

INSTANTIATE_TEST_SUITE_P(Cd, SetupFailingInstallerTest, ::testing::ValuesIn(kFailingInstallers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupTest, ReadOnlyClearingLeavesWhatALinkedCatalogueNamesAlone) {
    assembleCd(m_cd);
    registerReader("AcroRd32.exe", "/opt/reader");
    // A current catalogue, reached through a link in the system folder.
    const fs::path elsewhere = m_base / "elsewhere.swd";
    fs::copy_file(cd("dbqelmcd.swd"), elsewhere);
    setModifiedTime(elsewhere, kCatalogueTime);
    fs::permissions(elsewhere, fs::perms::owner_read | fs::perms::group_read);
    fs::create_directories(m_root / "system");
    // The system folder's catalogue is a link to a current, read-only file outside it.
    fs::create_symlink(elsewhere, system("dbqelmcd.swd"));

    const SetupRun result = run();
    EXPECT_EQ(result.exitCode, kExitDone) << result.errors;
    // The target's read-only mode is left untouched, and the link is not replaced by a copy.
    EXPECT_EQ(fs::status(elsewhere).permissions(), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(fs::is_symlink(system("dbqelmcd.swd")));
}

TEST_F(SetupTest, AViewerThatCannotBeStartedIsReportedAfterTheInstallation) {
    assembleCd(m_cd);
    registerReader("AcroRd32.exe", "/opt/reader");
    // Without the execute bit, exec fails with "Permission denied".
    fs::permissions(cd("qelmview"), fs::perms::owner_read | fs::perms::group_read);
    const SetupRun result = run();
    EXPECT_EQ(result.exitCode, kExitFailed) << result.errors;
    const std::string what =
        std::string(kFailure) +
        "o programa qelmview não pôde ser iniciado; o que ele precisa já foi instalado.\n(cannot start " +
        cd("qelmview").string() + ": Permission denied)\n";
    EXPECT_EQ(result.errors.rfind(what, 0), 0u) << result.errors;
    // Everything is installed before the viewer is started, so only the start fails.
    expectInstalled();
    EXPECT_TRUE(viewerStarts().empty());
}

TEST_F(SetupTest, ReaderInstallerAloneRegistersTheReader) {
    assembleCd(m_cd);
    // The reader installer is run directly, without setup, with the answer "yes".
    const SetupRun result = runUnattended(cd("utils/ar500ptb"), m_root, "yes");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const fs::path reader = m_root / "acrobat" / "Reader";
    EXPECT_EQ(result.errors,
              "[Instalação do Leitor de PDF] O leitor de PDF foi instalado em " + reader.string() + ".\n");
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, std::string(kAppPaths) + "AcroRd32.exe").text("Path"), reader.string());
    // The installer also creates the "PDF Output" folder beside "Reader".
    EXPECT_TRUE(fs::is_directory(m_root / "acrobat" / "PDF Output"));
}

} // namespace
