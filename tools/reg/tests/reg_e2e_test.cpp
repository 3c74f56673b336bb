/*
 * Runs the reg program as a child process against a throwaway hive and checks its exit code, its
 * standard output and its error output. Tests often read the hive back in this process through Key
 * and Value to see the stored bytes. The RegTool fixture points QELM_ROOT at a folder inside a
 * temporary directory, so a test can switch hives with useRoot; the earlier value of the variable
 * comes back when the test ends. The tests cover query output, the bytes add stores for each type,
 * deletion, an export and import round trip, error messages, depth limits, a hive file that is no
 * database and a full disk.
 */
#include <registry/key.h>

#include <gtest/gtest.h>

#include <testsupport/programrun.h>
#include <testsupport/scopedenv.h>
#include <testsupport/tempdir.h>

#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace qelm::registry;

namespace {

using RegRun = qelm::testing::ProgramRun;

// Each test runs the tool against a hive in a fresh QELM_ROOT.
class RegTool : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty path means the temporary directory could not be made, and every path below
        // would then point at the working directory.
        ASSERT_FALSE(m_dir.empty());
        // Each test starts on the hive under "root"; later calls to useRoot move it to another
        // folder of the same directory.
        useRoot("root");
    }

    // The final 1 overwrites any earlier value. The child processes started by reg inherit it, and
    // the Key calls made later in this process also read the hive under this root, as the
    // round-trip test shows.
    void useRoot(const std::string& name) { ::setenv("QELM_ROOT", (m_dir / name).c_str(), 1); }
    std::filesystem::path rootFolder(const std::string& name) const { return m_dir / name; }
    std::filesystem::path file(const std::string& name) const { return m_dir / name; }

    // The result carries the exit code and the captured out and err text of one run.
    RegRun reg(const std::vector<std::string>& args) { return qelm::testing::runProgram(REG_PROGRAM, args); }

    // ASSERT inside a void helper only leaves the helper, so the calling test goes on after a
    // failed command; the failure is still recorded.
    void regOk(const std::vector<std::string>& args) {
        const RegRun run = reg(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "The operation completed successfully.\n");
        EXPECT_EQ(run.err, "");
    }

private:
    // m_dir is initialised from m_temporary, so this member must stay declared before m_dir.
    qelm::testing::TempDir m_temporary;
    std::filesystem::path m_dir = m_temporary.path();
    // useRoot changes it; the value before the test comes back afterwards.
    qelm::testing::ScopedEnv m_rootVariable{"QELM_ROOT", std::nullopt};
};

TEST_F(RegTool, QueryPrintsThePathTheValuesAndTheSubKeys) {
    regOk({"add", "HKLM\\SOFTWARE\\X", "/v", "Name", "/d", "hello world", "/f"});
    regOk({"add", "HKLM\\SOFTWARE\\X", "/ve", "/d", "def"});
    regOk({"add", "HKLM\\SOFTWARE\\X", "/v", "Count", "/t", "REG_DWORD", "/d", "26"});
    regOk({"add", "HKLM\\SOFTWARE\\X", "/v", "List", "/t", "REG_MULTI_SZ", "/d", "a\\0b\\0c"});
    regOk({"add", "HKLM\\SOFTWARE\\X", "/v", "Bytes", "/t", "REG_BINARY", "/d", "00ff10"});
    regOk({"add", "HKLM\\SOFTWARE\\X\\Sub", "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", "%HOME%/x"});
    regOk({"add", "HKLM\\SOFTWARE\\X\\Empty"});

    // The full root name is accepted. Values come sorted by name with (Default) first, a blank
    // line follows, and then the sub-keys are listed. The DWORD 26 prints as 0x1a and binary data
    // prints as uppercase hex.
    RegRun run = reg({"query", "HKEY_LOCAL_MACHINE\\SOFTWARE\\X"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\n"
                       "HKEY_LOCAL_MACHINE\\SOFTWARE\\X\n"
                       "    (Default)    REG_SZ    def\n"
                       "    Bytes    REG_BINARY    00FF10\n"
                       "    Count    REG_DWORD    0x1a\n"
                       "    List    REG_MULTI_SZ    a\\0b\\0c\n"
                       "    Name    REG_SZ    hello world\n"
                       "\n"
                       "HKEY_LOCAL_MACHINE\\SOFTWARE\\X\\Empty\n"
                       "HKEY_LOCAL_MACHINE\\SOFTWARE\\X\\Sub\n");

    // A lowercase root still prints as HKEY_LOCAL_MACHINE. With /s, each key below gets its own
    // block, and Empty shows no value lines.
    run = reg({"query", "hklm\\SOFTWARE\\X", "/s"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(run.out.find("\n\nHKEY_LOCAL_MACHINE\\SOFTWARE\\X\\Empty")),
              "\n\nHKEY_LOCAL_MACHINE\\SOFTWARE\\X\\Empty\n"
              "\n"
              "HKEY_LOCAL_MACHINE\\SOFTWARE\\X\\Sub\n"
              "    Path    REG_EXPAND_SZ    %HOME%/x\n");

    // COUNT finds the value stored as "Count" and prints the stored spelling, but the key path
    // below the root prints as typed.
    run = reg({"query", "HKLM\\software\\x", "/v", "COUNT"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\nHKEY_LOCAL_MACHINE\\software\\x\n    Count    REG_DWORD    0x1a\n\n");

    run = reg({"query", "HKLM\\SOFTWARE\\X", "/ve"});
    EXPECT_EQ(run.out, "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\X\n    (Default)    REG_SZ    def\n\n");

    // /v together with /s searches every key below SOFTWARE and ends with a count of the matches.
    run = reg({"query", "HKLM\\SOFTWARE", "/v", "path", "/s"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\X\\Sub\n    Path    REG_EXPAND_SZ    %HOME%/x\n"
                       "\nEnd of search: 1 match(es) found.\n");
}

TEST_F(RegTool, AddStoresEachTypeAsItsBytes) {
    struct Case {
        std::vector<std::string> options;
        DWORD type;
        std::vector<BYTE> bytes;
        const char* shown;
    };
    // Worked bytes: 0x12345678 is stored little-endian as 78 56 34 12. 4294967296 is 2^32, so the
    // QWORD is 0 0 0 0 1 0 0 0. "x;yz" with separator ";" becomes x NUL yz NUL plus a closing NUL.
    // REG_SZ without /d is a single NUL, and REG_NONE without /d is empty.
    const std::vector<Case> cases = {
        {{"/d", "plain"}, REG_SZ, {'p', 'l', 'a', 'i', 'n', 0}, "REG_SZ    plain"},
        {{"/t", "REG_SZ"}, REG_SZ, {0}, "REG_SZ    "},
        {{"/t", "reg_expand_sz", "/d", "%P%"}, REG_EXPAND_SZ, {'%', 'P', '%', 0}, "REG_EXPAND_SZ    %P%"},
        {{"/t", "REG_MULTI_SZ", "/s", ";", "/d", "x;yz"},
         REG_MULTI_SZ,
         {'x', 0, 'y', 'z', 0, 0},
         "REG_MULTI_SZ    x\\0yz"},
        {{"/t", "REG_DWORD", "/d", "0x12345678"}, REG_DWORD, {0x78, 0x56, 0x34, 0x12}, "REG_DWORD    0x12345678"},
        {{"/t", "REG_DWORD", "/d", "4294967295"}, REG_DWORD, {255, 255, 255, 255}, "REG_DWORD    0xffffffff"},
        {{"/t", "REG_DWORD"}, REG_DWORD, {0, 0, 0, 0}, "REG_DWORD    0x0"},
        {{"/t", "REG_QWORD", "/d", "4294967296"}, REG_QWORD, {0, 0, 0, 0, 1, 0, 0, 0}, "REG_QWORD    0x100000000"},
        {{"/t", "REG_BINARY", "/d", "DEADbeef"}, REG_BINARY, {0xDE, 0xAD, 0xBE, 0xEF}, "REG_BINARY    DEADBEEF"},
        {{"/t", "REG_NONE"}, REG_NONE, {}, "REG_NONE    "},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Names v0, v1, … give each case its own value in the one key, so no case overwrites
        // another.
        const std::string name = "v" + std::to_string(n++);
        std::vector<std::string> args = {"add", "HKCU\\Types", "/v", name};
        args.insert(args.end(), c.options.begin(), c.options.end());
        regOk(args);
        // Read back in this process, through the registry functions.
        const std::optional<Value> stored = Key::open(HKEY_CURRENT_USER, "Types").value(name);
        ASSERT_TRUE(stored) << name;
        EXPECT_EQ(stored->type, c.type) << name;
        EXPECT_EQ(stored->data, c.bytes) << name;
        const RegRun run = reg({"query", "HKCU\\Types", "/v", name});
        EXPECT_EQ(run.out, "\nHKEY_CURRENT_USER\\Types\n    " + name + "    " + c.shown + "\n\n");
    }
    // An existing value is overwritten without asking.
    regOk({"add", "HKCU\\Types", "/v", "v0", "/d", "again"});
    // v0 was first set to "plain" in the first case.
    EXPECT_EQ(Key::open(HKEY_CURRENT_USER, "Types").text("v0"), "again");
}

TEST_F(RegTool, DeleteRemovesValuesAndWholeKeys) {
    regOk({"add", "HKLM\\SOFTWARE\\D\\A\\B", "/v", "x", "/d", "1"});
    regOk({"add", "HKLM\\SOFTWARE\\D", "/v", "keep", "/d", "1"});
    regOk({"add", "HKLM\\SOFTWARE\\D", "/v", "drop", "/d", "1"});
    regOk({"add", "HKLM\\SOFTWARE\\D", "/ve", "/d", "1"});

    // DROP removes the value stored as "drop", so value names match case-insensitively.
    regOk({"delete", "HKLM\\SOFTWARE\\D", "/v", "DROP", "/f"});
    regOk({"delete", "HKLM\\SOFTWARE\\D", "/ve"});
    Key key = Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\D");
    ASSERT_EQ(key.values().size(), 1u);
    EXPECT_EQ(key.values()[0].name, "keep");

    regOk({"delete", "HKLM\\SOFTWARE\\D\\A"});
    // The Key opened above still sees changes the separate reg process made after it was opened.
    EXPECT_TRUE(key.subKeys().empty()) << "the key went with everything below it";
    regOk({"delete", "HKLM\\SOFTWARE\\D", "/va"});
    EXPECT_TRUE(key.values().empty());
    regOk({"delete", "HKLM\\SOFTWARE\\D", "/f"});
    // The deleted key can no longer be opened, and the error returned is ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\D").error(), ERROR_FILE_NOT_FOUND);
}

// Writes values of every type, with awkward names, through the registry functions.
void fillAwkwardTree() {
    // ASSERT here only leaves this helper, so callers check the result separately. The data below
    // mixes non-ASCII bytes, newlines, quotes, backslashes, NULs, an empty multi-text part, sizes
    // that do not fit their type and an unnumbered type 77.
    Key top = Key::create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Round Trip");
    ASSERT_TRUE(top.isOpen());
    top.setText("", "default text");
    top.setText("Aviso ao Usu\xC3\xA1rio", "Sr. usu\xC3\xA1rio\nsegunda linha \"entre aspas\" \\ barra");
    top.setText("Path", "%HOME%\\bin", REG_EXPAND_SZ);
    top.write(Value::multiText("Multi", {"one", "two, three", ""}));
    top.setDword("Dword", 0x80000001);
    top.write(Value::qword("Qword", 0xFEDCBA9876543210ull));
    top.write(Value::bytes("Binary", {0, 1, 2, 0xFF, '\n', '"', '\\', 0}));
    top.write(Value::bytes("Empty binary", {}));
    top.write(Value::bytes("None", {1, 2}, REG_NONE));
    top.write(Value::bytes("No NUL text", {'a', 'b'}, REG_SZ));
    top.write(Value::bytes("Short dword", {1}, REG_DWORD));
    top.write(Value::bytes("Big endian", {1, 2, 3, 4}, REG_DWORD_BIG_ENDIAN));
    top.write(Value::bytes("Link", {'l'}, REG_LINK));
    top.write(Value::bytes("Resources", {8, 0}, REG_RESOURCE_LIST));
    top.write(Value::bytes("Type 77", {7, 7}, 77));
    // The name holds the characters that mark names, types and escapes, a control byte, and a byte
    // that is no valid UTF-8 on its own.
    top.write(Value::bytes("\t=@\"[]%\x01\xE9", {0xE9}, REG_BINARY));
    // A sub-key name with a closing bracket, a percent sequence, a tab, a control byte and the
    // byte 0xFF, which the export must carry without mixing it up with the key brackets.
    Key odd = top.createSubKey("Sub]Key %20 \xC3\xA7\t\x01\xFF");
    odd.setText("inside", "x");
    // Two keys with no values, so empty keys must survive the round trip too.
    top.createSubKey("Empty\\Deeper");
}

// Renders the tree recursively with type numbers and raw data bytes. Each value ends with "|\n",
// so trailing NULs and empty data still show in the comparison.
std::string dump(const Key& key) {
    std::string text;
    for (const Value& value : key.values())
        text += "value [" + value.name + "] " + std::to_string(value.type) + " " +
                std::string(value.data.begin(), value.data.end()) + "|\n";
    for (const std::string& child : key.subKeys())
        text += "key [" + child + "]\n" + dump(key.openSubKey(child)) + "end\n";
    return text;
}

TEST_F(RegTool, ExportThenImportGivesBackEveryTypeAndName) {
    fillAwkwardTree();
    const std::string before = dump(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Round Trip"));
    // This confirms the tree was written before anything is compared against it.
    ASSERT_NE(before.find("Type 77"), std::string::npos);
    const std::string exported = file("export.txt").string();
    regOk({"export", "HKLM\\SOFTWARE\\Round Trip", exported});
    // The query output is kept so that formatting after the import can be compared as well as
    // content.
    const RegRun queried = reg({"query", "HKLM\\SOFTWARE\\Round Trip", "/s"});

    // A fresh, empty hive, so everything found afterwards came from the file.
    useRoot("other");
    regOk({"import", exported});
    EXPECT_EQ(dump(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Round Trip")), before);
    const RegRun again = reg({"query", "HKLM\\SOFTWARE\\Round Trip", "/s"});
    EXPECT_EQ(again.out, queried.out);

    // Importing into the hive it came from changes nothing.
    useRoot("root");
    regOk({"import", exported});
    EXPECT_EQ(dump(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Round Trip")), before);
}

TEST_F(RegTool, FailuresExitOneWithAMessage) {
    regOk({"add", "HKLM\\SOFTWARE\\F", "/v", "v", "/d", "x"});
    std::ofstream(file("bad.txt")) << "QELM REGISTRY EXPORT 1\n[HKLM\\SOFTWARE\\F]\n\"v\"=REG_SZ:unquoted\n";
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each case must exit 1, print to stderr a message that starts with "ERROR: " and holds the
    // given text, and print nothing to stdout.
    const std::vector<Case> cases = {
        {{}, "Invalid syntax"},
        {{"frob"}, "unknown command"},
        {{"query"}, "missing"},
        {{"query", "HKLM\\SOFTWARE\\F", "extra"}, "too many"},
        {{"query", "HKXX\\SOFTWARE"}, "Invalid key name"},
        {{"query", "HKLM\\SOFTWARE\\Missing"}, "unable to find"},
        {{"query", "HKLM\\SOFTWARE\\F", "/v", "missing"}, "unable to find"},
        {{"query", "HKLM\\SOFTWARE\\F", "/ve"}, "unable to find"},
        {{"query", "HKLM\\SOFTWARE\\F", "/v", "nothing", "/s"}, "unable to find"},
        {{"query", "HKLM\\SOFTWARE\\F", "/z"}, "unknown option"},
        {{"query", "HKLM\\SOFTWARE\\F", "/v"}, "needs a value"},
        {{"query", "HKLM\\SOFTWARE\\F", "/v", "a", "/ve"}, "only one"},
        {{"query", "HKLM\\SOFTWARE\\F", "/s", "/s"}, "twice"},
        {{"add", "HKLM\\SOFTWARE\\F", "/v", "n", "/t", "REG_FOO"}, "Invalid type"},
        {{"add", "HKLM\\SOFTWARE\\F", "/v", "n", "/t", "REG_DWORD", "/d", "12z"}, "REG_DWORD"},
        {{"add", "HKLM\\SOFTWARE\\F", "/v", "n", "/t", "REG_BINARY", "/d", "abc"}, "REG_BINARY"},
        {{"delete", "HKLM"}, "root key"},
        {{"delete", "HKLM\\SOFTWARE\\Missing", "/f"}, "unable to find"},
        {{"delete", "HKLM\\SOFTWARE\\F", "/v", "missing"}, "unable to find"},
        {{"export", "HKLM\\SOFTWARE\\Missing", file("x.txt").string()}, "unable to find"},
        {{"export", "HKLM\\SOFTWARE\\F", file("no/such/dir/x.txt").string()}, "Cannot write"},
        {{"import", file("missing.txt").string()}, "Cannot read"},
        {{"import", file("bad.txt").string()}, "line 3"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        const RegRun run = reg(c.args);
        EXPECT_EQ(run.exitCode, 1) << line;
        EXPECT_EQ(run.err.rfind("ERROR: ", 0), 0u) << line << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << line << ": " << run.err;
        EXPECT_EQ(run.out, "") << line;
    }
    // After every failing command, F still holds exactly its one value "x", so no failure wrote
    // anything.
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\F").values().size(), 1u) << "a failed command wrote";
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\F").text("v"), "x") << "a bad import wrote part of it";
}

TEST_F(RegTool, HelpIsNoFailure) {
    // Three forms: the tool's own /?, /? after a command, and an uppercase command with -?. Each
    // must exit 0 and print usage.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/?"}, {"add", "/?"}, {"QUERY", "-?"}}) {
        const RegRun run = reg(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.out.find("REG "), std::string::npos);
    }
}

std::string readAll(const std::filesystem::path& path) {
    // Binary mode, so the bytes come back exactly as stored.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "prefix\k1\...\k<levels>".
std::string deepPath(const std::string& prefix, std::size_t levels) {
    // For example, deepPath("HKCU", 3) gives "HKCU\k1\k2\k3".
    std::string path = prefix;
    for (std::size_t i = 1; i <= levels; ++i)
        path += "\\k" + std::to_string(i);
    return path;
}

TEST_F(RegTool, ImportRefusesNamesItCannotStoreAndWritesNothing) {
    regOk({"add", "HKCU\\Kept", "/v", "v", "/d", "before"});
    const std::string start = "QELM REGISTRY EXPORT 1\n[HKCU\\Kept]\n\"v\"=REG_SZ:\"after\"\n[HKCU\\New]\n";
    struct Case {
        std::string tail; // after the lines that would have been written
        const char* where;
        const char* says;
    };
    // "[HKCU\Deep" plus 100000 levels is 100001 levels below the root, and HKCU plus 513 is 513
    // levels. The last three cases put a NUL in a value name, or a NUL or backslash inside one key
    // name, through escapes.
    const Case cases[] = {
        {deepPath("[HKCU\\Deep", 100000) + "]\n", "line 5", "100001 levels deep"},
        {deepPath("[HKCU", 513) + "]\n", "line 5", "513 levels deep"},
        {"\"a\\x00b\"=REG_SZ:\"x\"\n", "line 5", "NUL"},
        {"[HKCU\\A%00B]\n", "line 5", "NUL"},
        {"[HKCU\\A%5CB]\n", "line 5", "backslash"},
    };
    for (const Case& c : cases) {
        std::ofstream(file("hostile.txt"), std::ios::binary | std::ios::trunc) << start << c.tail;
        const RegRun run = reg({"import", file("hostile.txt").string()});
        EXPECT_EQ(run.exitCode, 1) << c.says;
        EXPECT_NE(run.err.find(c.where), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // The lines before the bad one would have changed v and created New. Both checks show that
        // nothing of the file was written.
        EXPECT_EQ(Key::open(HKEY_CURRENT_USER, "Kept").text("v"), "before") << c.says;
        EXPECT_EQ(Key::open(HKEY_CURRENT_USER, "").subKeys(), std::vector<std::string>({"Kept"})) << c.says;
    }
}

TEST_F(RegTool, AHiveFileThatIsNoHiveIsNamedAtOnce) {
    const std::filesystem::path hive = rootFolder("root") / "registry.db";
    std::filesystem::create_directories(hive.parent_path());
    // A file that exists but is not a database, so the tool must not create a new hive in its
    // place.
    std::ofstream(hive) << "garbage\n";
    std::ofstream(file("good.txt")) << "QELM REGISTRY EXPORT 1\n[HKCU\\A]\n";
    const std::vector<std::vector<std::string>> commands = {
        {"query", "HKCU"},
        {"query", "HKCU", "/s"},
        {"add", "HKCU\\A", "/v", "v", "/d", "x"},
        {"delete", "HKCU\\A", "/f"},
        {"export", "HKCU", file("out.txt").string()},
        {"import", file("good.txt").string()},
    };
    for (const std::vector<std::string>& command : commands) {
        const RegRun run = reg(command);
        EXPECT_EQ(run.exitCode, 1) << command[0];
        // Each command must fail with the same message naming the hive path, whether it reads or
        // writes.
        EXPECT_EQ(run.err, "ERROR: The registry file " + hive.string() + " cannot be used: file is not a database.\n")
            << command[0];
        EXPECT_EQ(run.out, "") << command[0];
    }
    // The hive file is left as it was, and the failed export creates no output file.
    EXPECT_EQ(readAll(hive), "garbage\n");
    EXPECT_FALSE(std::filesystem::exists(file("out.txt")));
}

// Writes HKCU\Legacy\k1\...\k<levels> straight into the hive, as a hive
// written before paths were bounded holds it.
void writeLegacyChain(const std::filesystem::path& hive, int levels) {
    // The hive must already exist with its keys table, so the calling test adds a key first.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(hive.c_str(), &db), SQLITE_OK);
    std::string sql = "BEGIN; INSERT INTO keys (parent, name) VALUES (2, 'Legacy');";
    for (int i = 1; i <= levels; ++i)
        sql += "INSERT INTO keys (parent, name) VALUES (last_insert_rowid(), 'k" + std::to_string(i) + "');";
    sql += "COMMIT;";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(RegTool, AnOverDeepTreeIsReportedWithoutACrashAndCanBeDeleted) {
    regOk({"add", "HKCU\\Kept"});
    writeLegacyChain(rootFolder("root") / "registry.db", 20000);
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // A 20000-level chain is far past the limit of 512. Recursive walks report it, while a path of
    // Legacy plus 600 levels (601) or of Other plus 512 levels (513) is refused by its length
    // alone.
    const Case cases[] = {
        {{"query", "HKCU\\Legacy", "/s"}, "deeper than 512"},
        {{"query", "HKCU", "/v", "v", "/s"}, "deeper than 512"},
        {{"export", "HKCU", file("deep.txt").string()}, "deeper than 512"},
        {{"query", deepPath("HKCU\\Legacy", 600)}, "601 levels deep"},
        {{"add", deepPath("HKCU\\Other", 512)}, "513 levels deep"},
    };
    for (const Case& c : cases) {
        const RegRun run = reg(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args[0] << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args[0] << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.args[0];
    }
    EXPECT_FALSE(std::filesystem::exists(file("deep.txt")));
    // Deleting the over-deep key still works and leaves only Kept below HKCU.
    regOk({"delete", "HKCU\\Legacy", "/f"});
    const RegRun after = reg({"query", "HKCU", "/s"});
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(after.out, "\nHKEY_CURRENT_USER\n\nHKEY_CURRENT_USER\\Kept\n");
}

TEST_F(RegTool, QueryWritesEachValueOnOneLine) {
    Key key = Key::create(HKEY_CURRENT_USER, "Lines");
    ASSERT_EQ(key.setText("two\nlines", "a"), ERROR_SUCCESS);
    ASSERT_EQ(key.setText("carriage\rreturn", "b"), ERROR_SUCCESS);
    ASSERT_EQ(key.setText("tab\tand\x01", "c"), ERROR_SUCCESS);
    const RegRun run = reg({"query", "HKCU\\Lines"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Names with control characters print as escapes, so \n, \r, a tab and byte 0x01 each stay on
    // one output line. The names are sorted, as elsewhere.
    EXPECT_EQ(run.out, "\nHKEY_CURRENT_USER\\Lines\n"
                       "    carriage\\rreturn    REG_SZ    b\n"
                       "    tab\\tand\\x01    REG_SZ    c\n"
                       "    two\\nlines    REG_SZ    a\n");
}

// A tmpfs of 1 MB for the hive, so that a write fails for want of space.
// Mounting needs root; the mount is detached when the test ends.
class SmallDisk final {
public:
    // Failure to mount leaves a reason in m_why rather than throwing, so the test can skip.
    explicit SmallDisk(const std::filesystem::path& folder) : m_folder(folder) {
        std::filesystem::create_directories(folder);
        if (::geteuid() != 0)
            m_why = "mounting a 1 MB tmpfs needs root";
        else if (::mount("qelm-small", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0)
            m_why = std::string("a 1 MB tmpfs cannot be mounted here: ") + std::strerror(errno);
    }
    // Only a tmpfs that was actually mounted is unmounted. MNT_DETACH detaches it even while it is
    // still busy. The object lives in the test body, so this runs before the fixture's temporary
    // directory is removed.
    ~SmallDisk() {
        if (m_why.empty())
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    // Copying is barred so that the mount is undone only once.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Empty when mounted; otherwise why not.
    const std::string& whyNot() const { return m_why; }

private:
    std::filesystem::path m_folder;
    std::string m_why;
};

TEST_F(RegTool, AnImportThatMeetsAFullDiskLeavesTheHiveAsItWas) {
    SmallDisk disk(rootFolder("small"));
    // Without root, or where mounting fails, the test is skipped rather than failed.
    if (!disk.whyNot().empty())
        GTEST_SKIP() << disk.whyNot();
    // The hive now lives on the 1 MB tmpfs.
    useRoot("small/root");
    regOk({"add", "HKCU\\Kept", "/v", "v", "/d", "before"});
    const RegRun before = reg({"query", "HKCU", "/s"});

    // About 2 MB of data in 32 keys, after a change to the kept value.
    std::ofstream big(file("big.txt"), std::ios::binary);
    big << "QELM REGISTRY EXPORT 1\n[HKCU\\Kept]\n\"v\"=REG_SZ:\"after\"\n";
    // 131072 hex digits make 65536 bytes per key; 32 keys give 2 MiB, twice the size of the disk.
    const std::string data(64 * 1024 * 2, 'A');
    for (int k = 0; k < 32; ++k)
        big << "[HKCU\\Big\\k" << k << "]\n\"blob\"=REG_BINARY:hex:" << data << "\n";
    big.close();
    const RegRun run = reg({"import", file("big.txt").string()});
    EXPECT_EQ(run.exitCode, 1);
    // The message must name the hive file and say that the disk is full.
    EXPECT_NE(run.err.find("registry.db"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("full"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");

    const RegRun after = reg({"query", "HKCU", "/s"});
    EXPECT_EQ(after.exitCode, 0) << after.err;
    // Kept still reads "before" and no Big key exists, so the import changed nothing.
    EXPECT_EQ(after.out, before.out) << "the import left part of itself behind";
    // The hive must still take writes after the failed import.
    regOk({"add", "HKCU\\Kept", "/v", "w", "/d", "the hive works on"});
}

} // namespace
