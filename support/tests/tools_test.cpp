// The library from the command line, as scripts and the preloader use it:
// regsvr32 registers it, qelmcom calls its methods by name; and the file
// works copied alone into another folder.

#include "halviktest.h"
#include <testsupport/missingtool.h>
#include <testsupport/programrun.h>

#include <fstream>
#include <set>
#include <sstream>

using namespace halviktest;
using qelm::testing::ProgramRun;
using qelm::testing::runProgram;

namespace {

// Paths of the two programs, fixed at build time by the QELM_ macros.
const std::string kRegsvr32 = QELM_REGSVR32;
const std::string kQelmcom = QELM_QELMCOM;
const std::string kProgId = "halvik.clsdbole";
// The "long:" prefix types the argument for qelmcom. substr(5) drops those 5 characters, leaving
// the bare number qelmcom prints back.
const std::string kMachine = "long:" + std::to_string(qelm::halvik::ValLocalMachine);

class HalvikToolsTest : public TempRoot {
protected:
    // Each test starts by registering the library silently with /s. Without that step qelmcom
    // cannot create kProgId, as the unregister test shows.
    void SetUp() override {
        TempRoot::SetUp();
        ProgramRun registered = runProgram(kRegsvr32, {"/s", kLibrary});
        ASSERT_EQ(registered.exitCode, 0) << registered.err;
    }

    // The arguments are taken by value, so the ProgId and method are prepended to a copy and the
    // caller's vector is unchanged.
    ProgramRun qelmcom(const std::string& method, std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), {kProgId, method});
        return runProgram(kQelmcom, arguments);
    }
};

TEST_F(HalvikToolsTest, MethodsTakingPlainValuesRunByName) {
    // Both folders the class reports lie under the temporary root, so the expected texts are built
    // from root().
    const std::string sys = root().string() + "/system/";
    const fs::path file = root() / "present.txt";
    std::ofstream(file) << "x";
    struct Case {
        std::string method;
        std::vector<std::string> arguments;
        std::string out; // the result, then each argument after the call
    };
    // The cases run in order and share state. The second CreateMDBFile on the same file returns
    // 3204 instead of -1. The registry cases write "n", read it, list it, delete it, and then find
    // no sub-key left. The sub-key listing expects "Qelm" as the first sub-key of Software. An
    // empty result still prints its line, as "\n". An argument printed after the call shows
    // whether the method changed it, as AddDirSep and StripDirSep do.
    const Case cases[] = {
        {"GetWindowsSysDir", {}, sys + "\n"},
        {"GetWindowsDir", {}, root().string() + "/\n"},
        {"AddDirSep", {"/tmp/dir  "}, "/tmp/dir/\n/tmp/dir/\n"},
        {"AddDirSep", {"/tmp/dir/ "}, "/tmp/dir/ \n/tmp/dir/ \n"},
        {"StripDirSep", {"/tmp/dir/"}, "/tmp/dir\n/tmp/dir\n"},
        {"StripFileName", {"/dir/file.htm"}, "/dir/\n/dir/file.htm\n"},
        {"StripPathFile", {"/dir/file.htm"}, "file.htm\n/dir/file.htm\n"},
        {"StripTerminator", {"no terminator"}, "no terminator\nno terminator\n"},
        {"FileExist", {file.string()}, "True\n" + file.string() + "\n"},
        {"FileExist", {root().string()}, "False\n" + root().string() + "\n"},
        {"ConvIntFieldToText", {"int:10"}, "dbText\n10\n"},
        {"ConvIntFieldToText", {"int:9"}, "\n9\n"},
        {"FieldTypeMysqlToMDB", {"int:253"}, "10\n253\n"},
        {"CreateMDBFile", {(root() / "new.mdb").string()}, "-1\n" + (root() / "new.mdb").string() + "\n"},
        {"CreateMDBFile", {(root() / "new.mdb").string()}, "3204\n" + (root() / "new.mdb").string() + "\n"},
        {"WriteRegistry",
         {kMachine, "Software\\Qelm", "n", "long:4", "5"},
         "\n" + kMachine.substr(5) + "\nSoftware\\Qelm\nn\n4\n5\n"},
        {"ReadRegistry", {kMachine, "Software\\Qelm", "n"}, "005\n" + kMachine.substr(5) + "\nSoftware\\Qelm\nn\n"},
        {"ReadRegistryGetAll",
         {kMachine, "Software\\Qelm", "long:0"},
         "4\tn\t005\n" + kMachine.substr(5) + "\nSoftware\\Qelm\n0\n"},
        {"ReadRegistryGetSubkey", {kMachine, "Software", "long:0"}, "Qelm\n" + kMachine.substr(5) + "\nSoftware\n0\n"},
        {"DeleteValue", {kMachine, "Software\\Qelm", "n"}, "\n" + kMachine.substr(5) + "\nSoftware\\Qelm\nn\n"},
        {"ReadRegistry", {kMachine, "Software\\Qelm", "n"}, "\n" + kMachine.substr(5) + "\nSoftware\\Qelm\nn\n"},
        {"DeleteSubkey", {kMachine, "Software\\Qelm"}, "\n" + kMachine.substr(5) + "\nSoftware\\Qelm\n"},
        {"ReadRegistryGetSubkey", {kMachine, "Software", "long:0"}, "\n" + kMachine.substr(5) + "\nSoftware\n0\n"},
    };
    for (const Case& entry : cases) {
        ProgramRun run = qelmcom(entry.method, entry.arguments);
        EXPECT_EQ(run.exitCode, 0) << entry.method << ": " << run.err;
        EXPECT_EQ(run.out, entry.out) << entry.method;
    }
    // The first CreateMDBFile left a real file behind.
    EXPECT_TRUE(fs::is_regular_file(root() / "new.mdb"));
}

TEST_F(HalvikToolsTest, WaitsMessagesAndTheSplashFromTheCommandLine) {
    // Inkey prints the seconds it waited. With events on, it must not come back early.
    ProgramRun waited = qelmcom("Inkey", {"double:0.2", "int:1"});
    ASSERT_EQ(waited.exitCode, 0) << waited.err;
    EXPECT_GE(std::stod(waited.out), 0.2);

    ProgramRun erased = qelmcom("EraseFile", {(root() / "*.none").string()});
    EXPECT_EQ(erased.exitCode, 0) << erased.err;
    // EraseFile on a pattern that matches nothing prints False but still exits 0. The message,
    // starting with a bell character, goes to stderr.
    EXPECT_EQ(erased.out, "False\n" + (root() / "*.none").string() + "\n");
    EXPECT_EQ(erased.err, "\a[(53) - Mensagem de Erro do Sistema] Arquivo informado não foi encontrado...\n");

    ProgramRun shown = qelmcom("ShowErrorMessage", {"long:3204"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.err, "\a[(3204) - Mensagem de Erro do Sistema] Banco de Dados já existe\n");

    // The splash members also run in a plain command-line process, and exit 0.
    for (const char* method : {"LoadSplash", "SplashMessage", "SplashRefresh", "unLoadSplash"}) {
        ProgramRun run = qelmcom(method);
        EXPECT_EQ(run.exitCode, 0) << method << ": " << run.err;
    }
}

TEST_F(HalvikToolsTest, PrivateAndUnknownMembersAreErrors) {
    for (const char* member : {"GetErrorMessage", "SplashShow", "NoSuchMethod"}) {
        // GetErrorMessage and SplashShow fail by name with exit 3 and "Unknown name", exactly as a
        // name the class lacks.
        ProgramRun run = qelmcom(member, {"long:53"});
        EXPECT_EQ(run.exitCode, 3) << member;
        EXPECT_NE(run.err.find("Unknown name"), std::string::npos) << run.err;
    }
    // An argument of 40000 characters makes the call fail with exit 3 and "Error 6" instead of
    // returning a result.
    ProgramRun overflow = qelmcom("StripDirSep", {std::string(40000, 'x') + "/"});
    EXPECT_EQ(overflow.exitCode, 3);
    EXPECT_NE(overflow.err.find("Error 6"), std::string::npos) << overflow.err;
}

TEST_F(HalvikToolsTest, UnregisteredTheClassCannotBeCreated) {
    // /u unregisters the library. After that, creating kProgId fails with exit 2 and nothing on
    // stdout.
    ProgramRun removed = runProgram(kRegsvr32, {"/s", "/u", kLibrary});
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    ProgramRun run = qelmcom("GetWindowsSysDir");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("cannot create halvik.clsdbole"), std::string::npos) << run.err;
}

TEST_F(HalvikToolsTest, WorksCopiedAloneIntoAnotherFolder) {
    // The copy goes into root()/system, the same folder GetWindowsSysDir reports.
    const fs::path folder = root() / "system";
    fs::create_directories(folder);
    const fs::path copy = folder / "halvik.so";
    fs::copy_file(kLibrary, copy);
    // The copy is registered in place of the original, and the calls below must work through it.
    ProgramRun registered = runProgram(kRegsvr32, {"/s", copy.string()});
    ASSERT_EQ(registered.exitCode, 0) << registered.err;

    ProgramRun run = qelmcom("AddDirSep", {"/copied"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "/copied/\n/copied/\n");
    ProgramRun made = qelmcom("CreateMDBFile", {(root() / "alone.mdb").string()});
    EXPECT_EQ(made.out.substr(0, 3), "-1\n") << made.err;

    // It names no folder of the build tree to load from.
    if (!fs::exists("/usr/bin/readelf"))
        QELM_MISSING_TOOL("readelf", "binutils");
    ProgramRun dynamic = runProgram("/usr/bin/readelf", {"-d", copy.string()});
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.err;
    // With no RPATH, no RUNPATH and no libqelm dependency, the copy needs nothing from the build
    // tree to load.
    EXPECT_EQ(dynamic.out.find("RPATH"), std::string::npos) << dynamic.out;
    EXPECT_EQ(dynamic.out.find("RUNPATH"), std::string::npos) << dynamic.out;
    EXPECT_EQ(dynamic.out.find("libqelm"), std::string::npos) << dynamic.out;
}

TEST_F(HalvikToolsTest, ExportsOnlyTheEntryPointsAndTheMarker) {
    if (!fs::exists("/usr/bin/nm"))
        QELM_MISSING_TOOL("nm", "binutils");
    // nm -D --defined-only prints address, kind and name for each defined dynamic symbol.
    ProgramRun symbols = runProgram("/usr/bin/nm", {"-D", "--defined-only", kLibrary});
    ASSERT_EQ(symbols.exitCode, 0) << symbols.err;
    std::set<std::string> exported;
    std::istringstream lines(symbols.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, kind, name;
        fields >> address >> kind >> name;
        // A line with fewer than three fields leaves name empty and is skipped.
        if (!name.empty())
            exported.insert(name);
    }
    // The set must equal exactly these five names. Any other exported symbol fails the test.
    EXPECT_EQ(exported, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                               "DllUnregisterServer", "OLESelfRegister"}));
}

} // namespace
