// regsvr32 and qelmcom as separate processes against the test component.

#include "brokenlibrary.h"

#include <testsupport/programrun.h>
#include <testsupport/temproot.h>

#include <com/comerror.h>
#include <com/runtime.h>
#include <registry/key.h>

#include <fstream>
#include <map>

using qelm::testing::TempRoot;

using namespace qelm::com;

namespace {

// The component library; every test runs the tools against this file or copies of it.
const std::string kComponent = QELM_TEST_COMPONENT;

using Outcome = qelm::testing::ProgramRun;

// Runs the registration tool and the call tool as child processes in the per-test registry root,
// capturing the exit code and both output streams.
class ComToolsTest : public TempRoot {
protected:
    // Starts the program with an argument vector, unattended: message boxes
    // always go to standard error.
    Outcome run(const std::string& program, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment = {}, const std::string& folder = {}) {
        qelm::testing::ProgramOptions options;
        options.folder = folder;
        // This is set before the caller's variables are copied in, so a test can still override it
        // through environment.
        options.environment["QELM_UNATTENDED"] = "1";
        for (const auto& [name, value] : environment)
            options.environment[name] = value;
        return qelm::testing::runProgram(program, arguments, options);
    }

    // QELM_REGSVR32 and QELM_QELMCOM give the paths of the two programs.
    Outcome regsvr32(const std::vector<std::string>& arguments) { return run(QELM_REGSVR32, arguments); }
    Outcome qelmcom(const std::vector<std::string>& arguments) { return run(QELM_QELMCOM, arguments); }

    // Silent registration for tests that only need the class present; the tool's error text is
    // shown if it fails.
    void registerComponent() {
        Outcome registered = regsvr32({"/s", kComponent});
        ASSERT_EQ(registered.exitCode, 0) << registered.err;
    }
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// This process and the child processes work on the same registry, so each step sees what the
// previous one wrote.
TEST_F(ComToolsTest, RegisterCreateCallAndUnregister) {
    Outcome registered = regsvr32({"/s", kComponent});
    EXPECT_EQ(registered.exitCode, 0);
    EXPECT_EQ(registered.err, "") << "silent: nothing to say on success";
    EXPECT_EQ(registered.out, "");

    ComPtr<IDispatch> calc = createObject("qelmtest.calc");
    ASSERT_TRUE(calc);
    calc.reset();

    // qelmcom prints the return value on one line and then each argument as it stands after the
    // call, so by-reference changes are visible.
    Outcome call = qelmcom({"qelmtest.calc", "AddSuffix", "abc"});
    EXPECT_EQ(call.exitCode, 0) << call.err;
    EXPECT_EQ(call.out, "\nabc!\n") << "no result (Empty), then the changed argument";

    // Flags also work with a dash and combine, here to unregister silently.
    Outcome unregistered = regsvr32({"-u", "-s", kComponent});
    EXPECT_EQ(unregistered.exitCode, 0) << unregistered.err;
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance("qelmtest.calc", IID_IDispatch, &object), hr::CO_E_CLASSSTRING);
    EXPECT_EQ(CoCreateInstance(Guid::parse("{D4816FB5-C14A-4443-90B0-D08BE1F28B55}").value(), IID_IDispatch, &object),
              hr::REGDB_E_CLASSNOTREG);
    call = qelmcom({"qelmtest.calc", "AddSuffix", "abc"});
    // Exit code 2 means the object could not be created; the message names the ProgID and nothing
    // reaches standard output.
    EXPECT_EQ(call.exitCode, 2);
    EXPECT_TRUE(contains(call.err, "qelmtest.calc")) << call.err;
    EXPECT_EQ(call.out, "");
}

TEST_F(ComToolsTest, RegistrationReportsThroughMessageBoxes) {
    // Without /s, each outcome is shown as a message box, which unattended mode prints to standard
    // error with a [RegSvr32] prefix.
    Outcome registered = regsvr32({kComponent});
    EXPECT_EQ(registered.exitCode, 0);
    EXPECT_EQ(registered.err, "[RegSvr32] DllRegisterServer in " + kComponent + " succeeded.\n");
    // /U in upper case unregisters just as -u does.
    Outcome unregistered = regsvr32({"/U", kComponent});
    EXPECT_EQ(unregistered.exitCode, 0);
    EXPECT_EQ(unregistered.err, "[RegSvr32] DllUnregisterServer in " + kComponent + " succeeded.\n");
}

// The library is named relative to the child's working folder. The stored path is absolute, so
// qelmcom, run elsewhere, still finds it.
TEST_F(ComToolsTest, ARelativeLibraryIsRegisteredByItsAbsolutePath) {
    const std::filesystem::path component(kComponent);
    Outcome registered =
        run(QELM_REGSVR32, {"/s", component.filename().string()}, {}, component.parent_path().string());
    ASSERT_EQ(registered.exitCode, 0) << registered.err;
    // A long: or int: prefix sets the argument's type; plain text is a String.
    Outcome call = qelmcom({"qelmtest.calc", "Sum", "long:1", "long:2"});
    EXPECT_EQ(call.exitCode, 0) << call.err;
    // The result 3, then the two arguments unchanged.
    EXPECT_EQ(call.out, "3\n1\n2\n");
}

TEST_F(ComToolsTest, LibrariesThatCannotBeRegisteredAreRefused) {
    // A library without the OLESelfRegister marker is refused with exit code 4 before any entry
    // point runs; with /s the reason is one line prefixed "regsvr32: ".
    Outcome noMarker = regsvr32({"/s", QELM_TEST_NOMARKER});
    EXPECT_EQ(noMarker.exitCode, 4);
    EXPECT_TRUE(contains(noMarker.err, "OLESelfRegister")) << noMarker.err;
    EXPECT_FALSE(contains(noMarker.err, "was called")) << "its DllRegisterServer must not run";
    EXPECT_EQ(std::count(noMarker.err.begin(), noMarker.err.end(), '\n'), 1) << "one line: " << noMarker.err;
    EXPECT_TRUE(noMarker.err.starts_with("regsvr32: ")) << noMarker.err;

    // Without /s, the missing entry point is reported through a message box, hence the [RegSvr32]
    // prefix, again with exit code 4.
    Outcome noEntry = regsvr32({QELM_TEST_NOENTRY});
    EXPECT_EQ(noEntry.exitCode, 4);
    EXPECT_TRUE(noEntry.err.starts_with("[RegSvr32] ")) << noEntry.err;
    EXPECT_TRUE(contains(noEntry.err, "DllRegisterServer entry point was not found")) << noEntry.err;

    const std::string missing = (root() / "missing.so").string();
    Outcome notThere = regsvr32({"/s", missing});
    // A file that cannot be loaded gives exit code 3, and the message names its path.
    EXPECT_EQ(notThere.exitCode, 3);
    EXPECT_TRUE(contains(notThere.err, "could not be loaded")) << notThere.err;
    EXPECT_TRUE(contains(notThere.err, missing)) << notThere.err;

    Outcome badFlag = regsvr32({"/x", kComponent});
    // Exit code 1 is a bad command line: an unknown flag, which the message names, or no library
    // at all.
    EXPECT_EQ(badFlag.exitCode, 1);
    EXPECT_TRUE(contains(badFlag.err, "/x")) << badFlag.err;
    EXPECT_EQ(regsvr32({"/s"}).exitCode, 1) << "no library";
}

TEST_F(ComToolsTest, AFailingEntryPointIsReportedWithItsResult) {
    // A root that is a file: the registry cannot be opened, so registration fails.
    const std::string blocked = (root() / "blocked").string();
    std::ofstream(blocked) << "not a folder\n";
    // The root is a file, so the registry cannot be opened and DllRegisterServer itself fails;
    // exit code 5 reports an entry point that ran and failed.
    Outcome registered = run(QELM_REGSVR32, {"/s", kComponent}, {{"QELM_ROOT", blocked}});
    EXPECT_EQ(registered.exitCode, 5);
    EXPECT_TRUE(contains(registered.err, "DllRegisterServer in " + kComponent + " failed.")) << registered.err;
    // The failing entry point's result appears in the message in the hexadecimal form hresultHex
    // gives.
    EXPECT_TRUE(contains(registered.err, hresultHex(hr::SELFREG_E_CLASS))) << registered.err;
}

TEST_F(ComToolsTest, QelmcomPrintsResultAndArgumentsAfterTheCall) {
    registerComponent();
    struct Case {
        std::vector<std::string> arguments; // method and its arguments
        std::string out;
    };
    // Examples: Negate bool:true prints False, then True. Twice int:21 returns nothing, giving an
    // empty line, then 42 from the changed argument. Greet with no argument prints only its
    // result. "missing" passes an omitted argument.
    const Case cases[] = {
        {{"Sum", "long:40", "int:2"}, "42\n40\n2\n"},
        {{"SUM", "long:-1", "long:0"}, "-1\n-1\n0\n"},
        {{"Echo", "ab  "}, "ab  \nab  \n"},
        {{"AddSuffix", "ab  "}, "\nab  !\n"},
        {{"Negate", "bool:true"}, "False\nTrue\n"},
        {{"Half", "double:2.5"}, "1.25\n2.5\n"},
        {{"Twice", "int:21"}, "\n42\n"},
        {{"Describe", "null"}, "Null\nNull\n"},
        {{"Describe", "int:5"}, "Integer 5\n5\n"},
        {{"Describe", "long:-1"}, "Long -1\n-1\n"},
        {{"Describe", "bool:false"}, "Boolean False\nFalse\n"},
        {{"Describe", "12"}, "String 12\n12\n"},
        {{"Greet", "missing"}, "Hello, world\n\n"},
        {{"Greet"}, "Hello, world\n"},
        {{"FillList", "", "int:3"}, "\nitem1\titem2\titem3\n3\n"},
        {{"Matrix"}, "1,0\t2,0\t1,1\t2,1\t1,2\t2,2\n"},
    };
    // Arrays print on one line separated by tabs, with the first index varying fastest, so Matrix
    // gives 1,0 then 2,0 then 1,1. An empty first argument to FillList gives its by-reference slot
    // an empty value to fill.
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"qelmtest.calc"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        Outcome call = qelmcom(arguments);
        EXPECT_EQ(call.exitCode, 0) << c.arguments[0] << ": " << call.err;
        EXPECT_EQ(call.out, c.out) << c.arguments[0];
    }
}

// Exit code 1 is bad usage or an argument that cannot be converted, 2 is an object that cannot be
// created, and 3 is a call that fails; in every failure, standard output stays empty.
TEST_F(ComToolsTest, QelmcomFailuresExitNonZeroWithAMessage) {
    registerComponent();
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    // int:99999 is beyond the 16-bit int range, and bool:yes is no boolean word, so both are
    // refused as bad arguments with exit 1, not as call failures.
    const Case cases[] = {
        {{}, 1, "usage"},
        {{"qelmtest.calc"}, 1, "usage"},
        {{"qelmtest.calc", "Sum", "int:99999", "int:1"}, 1, "int:99999"},
        {{"qelmtest.calc", "Negate", "bool:yes"}, 1, "bool:yes"},
        {{"qelmtest.nothing", "Sum"}, 2, "qelmtest.nothing"},
        {{"qelmtest.calc", "Secret"}, 3, "Secret"},
        {{"qelmtest.calc", "Sum", "long:1"}, 3, "Wrong number of arguments"},
        {{"qelmtest.calc", "Sum", "abc", "long:1"}, 3, "Type mismatch"},
        {{"qelmtest.calc", "Describe", "missing"}, 3, "Argument not optional"},
        {{"qelmtest.calc", "Twice", "int:20000"}, 3, "Error 6: Overflow"},
        {{"qelmtest.calc", "Raise", "long:53", "no such file"}, 3, "Error 53: no such file"},
    };
    for (const Case& c : cases) {
        Outcome call = qelmcom(c.arguments);
        // The last argument labels a failing case; an empty list is shown as (none).
        std::string what = c.arguments.empty() ? "(none)" : c.arguments.back();
        EXPECT_EQ(call.exitCode, c.exitCode) << what << ": " << call.err;
        EXPECT_TRUE(contains(call.err, c.message)) << what << ": " << call.err;
        EXPECT_EQ(call.out, "") << what;
    }
}

// Each damaged copy must fail registration with exit 3 and the damage named. Set by hand as the
// class's library, it must make qelmcom fail with exit 2, naming the file and the damage.
TEST_F(ComToolsTest, ADamagedLibraryIsRefusedWithoutACrashOrAWait) {
    registerComponent();
    const std::string inprocServer = "CLSID\\{D4816FB5-C14A-4443-90B0-D08BE1F28B55}\\InprocServer32";
    int n = 0;
    for (const qelmtest::LibraryDamage& damage : qelmtest::libraryDamages()) {
        const std::filesystem::path broken = root() / ("broken" + std::to_string(n++) + ".so");
        damage.make(kComponent, broken);

        Outcome registered = regsvr32({"/s", broken.string()});
        EXPECT_EQ(registered.exitCode, 3) << damage.what << ": " << registered.err;
        EXPECT_TRUE(contains(registered.err, "could not be loaded: the file "))
            << damage.what << ": " << registered.err;
        EXPECT_TRUE(contains(registered.err, damage.says)) << damage.what << ": " << registered.err;

        // The damaged path is written straight into InprocServer32, because regsvr32 refused to
        // register it.
        ASSERT_EQ(
            qelm::registry::Key::open(qelm::registry::HKEY_CLASSES_ROOT, inprocServer).setText("", broken.string()),
            qelm::registry::ERROR_SUCCESS);
        Outcome call = qelmcom({"qelmtest.calc", "Sum", "long:1", "long:2"});
        EXPECT_EQ(call.exitCode, 2) << damage.what << ": " << call.err;
        EXPECT_TRUE(contains(call.err, broken.string())) << damage.what << ": " << call.err;
        EXPECT_TRUE(contains(call.err, damage.says)) << damage.what << ": " << call.err;
        EXPECT_EQ(call.out, "") << damage.what;
    }
}

// A registry file that is not a database is reported as such by both tools, not taken for a
// missing class.
TEST_F(ComToolsTest, ARegistryFileThatIsNoHiveIsNamedAtOnce) {
    registerComponent();
    const std::filesystem::path damaged = root() / "damaged";
    std::filesystem::create_directory(damaged);
    const std::string hive = (damaged / "registry.db").string();
    std::ofstream(hive) << "garbage\n";
    const std::map<std::string, std::string> environment = {{"QELM_ROOT", damaged.string()}};

    Outcome call = run(QELM_QELMCOM, {"qelmtest.calc", "Sum", "long:1", "long:2"}, environment);
    EXPECT_EQ(call.exitCode, 2) << call.err;
    EXPECT_TRUE(contains(call.err, "Could not read key from registry")) << call.err;
    EXPECT_TRUE(contains(call.err, hive + " cannot be used: file is not a database")) << call.err;
    // The read failure must not turn into a not-registered message.
    EXPECT_FALSE(contains(call.err, "not registered")) << call.err;

    Outcome registered = run(QELM_REGSVR32, {"/s", kComponent}, environment);
    // Registration cannot write to the registry either, so its entry point fails and the tool
    // exits with 5.
    EXPECT_EQ(registered.exitCode, 5) << registered.err;
    EXPECT_TRUE(contains(registered.err, hive + " cannot be used: file is not a database")) << registered.err;
}

} // namespace
