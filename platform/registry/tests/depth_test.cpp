// Key paths are bounded in depth, and a tree of any depth already in a hive
// (written before the bound, or by another program) is walked and deleted
// without recursion.

#include <testsupport/temproot.h>

#include <registry/batch.h>
#include <registry/key.h>
#include <registry/treewalk.h>

#include <sqlite3.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using qelm::testing::TempRoot;

using namespace qelm::registry;

namespace {

// "prefix\k1\k2\...": a path of levels names below prefix.
std::string deepPath(const std::string& prefix, std::size_t levels) {
    // levels counts the names after prefix, so the path holds levels + 1 names: deepPath("A", 511)
    // has 512 names, deepPath("A", 512) has 513.
    std::string path = prefix;
    for (std::size_t i = 1; i <= levels; ++i)
        path += "\\k" + std::to_string(i);
    return path;
}

class RegistryDepth : public TempRoot {};

// The cases put the limit at 512 names: a path of 512 is accepted and one of 513 refused.
TEST_F(RegistryDepth, PathsDeeperThanTheLimitAreRefusedEverywhere) {
    // A handle 500 levels down: what is opened below it counts from the root.
    HKEY deep = 0;
    // This handle sits 500 names down: "Rel" plus 499.
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, deepPath("Rel", 499).c_str(), &deep), ERROR_SUCCESS);
    struct Case {
        const char* what;
        std::function<LONG()> call;
        LONG expected;
    };
    HKEY out = 0;
    // Below the deep handle, "x" plus 11 adds 12 names for 512 in all and is accepted, while "y"
    // plus 12 makes 513 and is refused, so depth counts from the root rather than from the handle.
    const std::vector<Case> cases = {
        {"create at the limit", [&] { return RegCreateKeyA(HKEY_CURRENT_USER, deepPath("A", 511).c_str(), &out); },
         ERROR_SUCCESS},
        {"create one past it", [&] { return RegCreateKeyA(HKEY_CURRENT_USER, deepPath("B", 512).c_str(), &out); },
         ERROR_INVALID_PARAMETER},
        {"create 100,000 deep", [&] { return RegCreateKeyA(HKEY_CURRENT_USER, deepPath("C", 100000).c_str(), &out); },
         ERROR_INVALID_PARAMETER},
        {"create below a deep handle, at the limit",
         [&] { return RegCreateKeyA(deep, deepPath("x", 11).c_str(), &out); }, ERROR_SUCCESS},
        {"create below a deep handle, past it", [&] { return RegCreateKeyA(deep, deepPath("y", 12).c_str(), &out); },
         ERROR_INVALID_PARAMETER},
        {"open past it", [&] { return RegOpenKeyA(HKEY_CURRENT_USER, deepPath("A", 512).c_str(), &out); },
         ERROR_INVALID_PARAMETER},
        {"open past it below a handle", [&] { return RegOpenKeyExA(deep, deepPath("x", 12).c_str(), 0, 0, &out); },
         ERROR_INVALID_PARAMETER},
        {"delete past it", [&] { return RegDeleteKeyA(HKEY_CURRENT_USER, deepPath("A", 512).c_str()); },
         ERROR_INVALID_PARAMETER},
        {"delete a tree past it", [&] { return RegDeleteTreeA(HKEY_CURRENT_USER, deepPath("A", 512).c_str()); },
         ERROR_INVALID_PARAMETER},
        {"batch past it",
         [&] {
             // HKCU\D plus 512 names is 513 under the root, the same bound as the direct calls.
             return writeBatch({{*parseKeyPath(deepPath("HKCU\\D", 512)), {Value::text("v", "x")}}});
         },
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.what;
        // A successful create or open returns a handle; closing it and resetting out to 0 keeps
        // the next case from reusing or leaking it.
        if (out != 0)
            RegCloseKey(std::exchange(out, 0));
    }
    RegCloseKey(deep);
    // Nothing of a refused path was created.
    for (const char* top : {"B", "C", "D"})
        EXPECT_EQ(Key::open(HKEY_CURRENT_USER, top).error(), ERROR_FILE_NOT_FOUND) << top;
    // The refused "y" left nothing below the deep handle; "x" is there from the accepted case.
    EXPECT_EQ(Key::open(HKEY_CURRENT_USER, deepPath("Rel", 499)).subKeys(), std::vector<std::string>({"x"}));
}

// Writes a chain of keys straight into the hive file, as a hive made before
// the bound holds it: HKCU\Legacy\k1\...\k<levels>, a value on the last one.
void writeLegacyChain(const std::filesystem::path& hive, int levels) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(hive.c_str(), &db), SQLITE_OK);
    // Each later INSERT takes last_insert_rowid() as its parent, chaining every key under the one
    // inserted just before, and the value lands on the last key; the raw SQL goes around the
    // registry's depth check and runs as one transaction.
    std::string sql = "BEGIN; INSERT INTO keys (parent, name) VALUES (2, 'Legacy');";
    for (int i = 1; i <= levels; ++i)
        sql += "INSERT INTO keys (parent, name) VALUES (last_insert_rowid(), 'k" + std::to_string(i) + "');";
    sql += R"(INSERT INTO "values" (key, name, type, data) VALUES (last_insert_rowid(), 'v', 1, x'00'); COMMIT;)";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(RegistryDepth, AnOverDeepTreeInTheHiveIsWalkedToTheLimitAndDeletedWhole) {
    ASSERT_TRUE(Key::create(HKEY_CURRENT_USER, "Kept").isOpen());
    // 20000 levels below Legacy, far past the bound.
    writeLegacyChain(root() / "registry.db", 20000);

    std::size_t visited = 0;
    std::size_t deepest = 0;
    // The callback runs once per key reached, with its full path; depth is measured as the number
    // of names in the sub-key.
    const LONG walked = forEachKey(*parseKeyPath("HKCU\\Legacy"), [&](const Key&, const KeyPath& path) {
        ++visited;
        deepest = std::max(deepest, splitKeyPath(path.subKey).size());
    });
    // Legacy is at depth 1, so a walk stopping at the bound visits exactly kMaxKeyDepth keys and
    // reports the remainder as an error rather than passing over it.
    EXPECT_EQ(walked, ERROR_INVALID_PARAMETER) << "the walk ends where the bound is, with an error";
    EXPECT_EQ(deepest, kMaxKeyDepth);
    EXPECT_EQ(visited, kMaxKeyDepth);

    // The lowercase name still finds Legacy; all 20001 chain keys and the value must go in this
    // one call even though the walk above stopped at the bound.
    EXPECT_EQ(Key::open(HKEY_CURRENT_USER, "").deleteTree("legacy"), ERROR_SUCCESS);
    EXPECT_EQ(Key::open(HKEY_CURRENT_USER, "Legacy").error(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Key::open(HKEY_CURRENT_USER, "").subKeys(), std::vector<std::string>({"Kept"}));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root() / "registry.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    // Counting rows in the file itself shows that no orphaned key or value rows remain after the
    // delete.
    ASSERT_EQ(sqlite3_prepare_v2(db, R"(SELECT (SELECT count(*) FROM keys), (SELECT count(*) FROM "values"))", -1,
                                 &count, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 8) << "the seven roots and Kept";
    EXPECT_EQ(sqlite3_column_int(count, 1), 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

TEST_F(RegistryDepth, DeleteTreeWithoutSubKeyEmptiesTheKeyItselfButNoRoot) {
    Key top = Key::create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Top");
    ASSERT_EQ(top.setText("own", "x"), ERROR_SUCCESS);
    ASSERT_EQ(top.createSubKey("A\\B").setText("v", "y"), ERROR_SUCCESS);
    // With no sub-key name, the tree below the key and its own values are removed while the key
    // stays usable.
    EXPECT_EQ(RegDeleteTreeA(top.handle(), nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(top.subKeys().empty());
    EXPECT_TRUE(top.values().empty());
    EXPECT_EQ(top.setText("again", "z"), ERROR_SUCCESS) << "the key itself stays";
    // A root refuses the same call, and a missing sub-key is reported without anything being
    // created, as the final listing shows.
    EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE").subKeys(), std::vector<std::string>({"Top"}));
}

} // namespace
