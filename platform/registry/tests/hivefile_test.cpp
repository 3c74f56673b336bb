// A hive file that is no hive (damaged, another program's database, a
// folder) is an error at once, naming the file, and is left as it was.

#include <testsupport/temproot.h>

#include <registry/batch.h>
#include <registry/key.h>

#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using qelm::testing::TempRoot;

using namespace qelm::registry;

namespace {

// Reads the file byte for byte; it is only called on regular files, so the folder case is never
// read.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates a SQLite database holding whatever the given SQL builds.
void makeDatabase(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class RegistryHiveFile : public TempRoot {};

TEST_F(RegistryHiveFile, AFileThatIsNoHiveIsAClearErrorAndStaysAsItWas) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& hive)> make;
        const char* reason;
    };
    // The reasons grow stricter down the list: not SQLite at all, SQLite with other tables, and
    // the right table names with other columns.
    const Case cases[] = {
        {"text", [](const auto& hive) { std::ofstream(hive) << "garbage\n"; }, "not a database"},
        {"a damaged header",
         [](const auto& hive) {
             // The 16-byte SQLite header string, NUL included, followed by bytes of 0xFF, so the
             // file looks like a database only at its start.
             std::ofstream(hive, std::ios::binary) << std::string("SQLite format 3", 16) << std::string(4000, '\xFF');
         },
         "not a database"},
        {"another program's database",
         [](const auto& hive) {
             makeDatabase(hive, "CREATE TABLE arquivos (nome TEXT); INSERT INTO arquivos VALUES ('x');");
         },
         "not a registry hive"},
        {"tables of the same names with other columns",
         [](const auto& hive) { makeDatabase(hive, R"(CREATE TABLE keys (a); CREATE TABLE "values" (b);)"); },
         "not those of a registry hive"},
        {"a folder", [](const auto& hive) { std::filesystem::create_directory(hive); }, "unable to open"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder, selected through QELM_ROOT below, so one broken hive
        // cannot affect the next case.
        const std::filesystem::path folder = root() / ("case" + std::to_string(n++));
        std::filesystem::create_directory(folder);
        const std::filesystem::path hive = folder / "registry.db";
        c.make(hive);
        // An empty snapshot marks the folder case, where there are no bytes to compare afterwards.
        const std::string before = std::filesystem::is_regular_file(hive) ? readAll(hive) : "";
        ::setenv("QELM_ROOT", folder.c_str(), 1);

        HKEY key = 0;
        // Creating a key, opening a root, writing a batch and the Key wrapper all fail the same
        // way, so no entry point gets past the check.
        EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\X", &key), ERROR_BADDB) << c.what;
        EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, nullptr, &key), ERROR_BADDB) << c.what;
        EXPECT_EQ(writeBatch({{*parseKeyPath("HKCU\\Y"), {}}}), ERROR_BADDB) << c.what;
        EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "CLSID").error(), ERROR_BADDB) << c.what;
        const std::string failure = registryFailure();
        // The failure text must name both the hive's path and this case's reason.
        EXPECT_NE(failure.find(hive.string()), std::string::npos) << c.what << ": " << failure;
        EXPECT_NE(failure.find(c.reason), std::string::npos) << c.what << ": " << failure;
        if (!before.empty()) {
            EXPECT_TRUE(readAll(hive) == before) << c.what << ": the file was changed";
        }
    }
}

TEST_F(RegistryHiveFile, AnEmptyFileBecomesAHive) {
    // A zero-byte file is taken as a new hive, unlike the cases above.
    std::ofstream(root() / "registry.db").flush();
    Key key = Key::create(HKEY_CURRENT_USER, "Software\\X");
    ASSERT_TRUE(key.isOpen()) << key.error() << " " << registryFailure();
    EXPECT_EQ(key.setText("v", "x"), ERROR_SUCCESS);
}

} // namespace
