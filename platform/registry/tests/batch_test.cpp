// A batch is written whole or not at all, and names the registry could only
// store cut short are refused.

#include <testsupport/temproot.h>

#include <registry/batch.h>
#include <registry/key.h>

#include <sqlite3.h>

#include <string>
#include <vector>

using qelm::testing::TempRoot;

using namespace qelm::registry;

namespace {

using namespace std::string_literals;

class RegistryBatch : public TempRoot {};

TEST_F(RegistryBatch, WritesEveryKeyAndValueInOrder) {
    // The same key is listed twice and one entry carries no values: the later entry overwrites "a"
    // but leaves "n", and the empty entry still creates its key.
    ASSERT_EQ(writeBatch({
                  {*parseKeyPath("HKLM\\SOFTWARE\\B\\One"), {Value::text("a", "1"), Value::dword("n", 7)}},
                  {*parseKeyPath("HKLM\\SOFTWARE\\B\\Empty"), {}},
                  {*parseKeyPath("HKLM\\SOFTWARE\\B\\One"), {Value::text("a", "2")}},
              }),
              ERROR_SUCCESS);
    Key one = Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\B\\One");
    EXPECT_EQ(one.text("a"), "2") << "the later line wins";
    EXPECT_EQ(one.dword("n"), 7u);
    // Sub-keys are expected in name order, not in the order the batch wrote them.
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\B").subKeys(), std::vector<std::string>({"Empty", "One"}));
}

TEST_F(RegistryBatch, AFailedOrRefusedEntryLeavesTheHiveAsItWas) {
    ASSERT_EQ(Key::create(HKEY_CURRENT_USER, "Kept").setText("v", "before"), ERROR_SUCCESS);
    // A write the hive itself refuses halfway through the batch, as a full disk would.
    sqlite3* db = nullptr;
    // A second connection straight to the hive file, used only to plant a trigger that the
    // registry's own writes then run into.
    ASSERT_EQ(sqlite3_open((root() / "registry.db").c_str(), &db), SQLITE_OK);
    // The trigger aborts any insert of a value named boom, so in the first case the failure comes
    // from the database after good and fresh were already written within the same batch.
    ASSERT_EQ(sqlite3_exec(db,
                           R"(CREATE TRIGGER refuse BEFORE INSERT ON "values" WHEN NEW.name = 'boom'
                              BEGIN SELECT RAISE(ABORT, 'write refused'); END;)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // Every case puts good and fresh ahead of its bad entry, so passing means their changes to
    // Kept and their two new keys were undone as well.
    const KeyContent good{*parseKeyPath("HKCU\\Kept"), {Value::text("v", "after"), Value::text("new", "x")}};
    const KeyContent fresh{*parseKeyPath("HKCU\\Fresh\\Below"), {Value::text("v", "x")}};
    struct Case {
        const char* what;
        KeyContent bad;
        LONG expected;
    };
    const Case cases[] = {
        {"a write that fails", {*parseKeyPath("HKCU\\Late"), {Value::text("boom", "x")}}, ERROR_BADDB},
        {"a value name with a NUL", {*parseKeyPath("HKCU\\Bad"), {Value::text("a\0b"s, "x")}}, ERROR_INVALID_PARAMETER},
        {"a key name with a NUL", {{HKEY_CURRENT_USER, "Bad\0Key"s}, {}}, ERROR_INVALID_PARAMETER},
        {"no root", {{0x1234, "Bad"}, {}}, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(writeBatch({good, fresh, c.bad}), c.expected) << c.what;
        EXPECT_EQ(Key::open(HKEY_CURRENT_USER, "Kept").text("v"), "before") << c.what;
        EXPECT_FALSE(Key::open(HKEY_CURRENT_USER, "Kept").text("new")) << c.what;
        EXPECT_EQ(Key::open(HKEY_CURRENT_USER, "Fresh").error(), ERROR_FILE_NOT_FOUND) << c.what;
        // Kept is still the only key under HKCU, so neither Fresh nor the bad entry's key
        // survived.
        EXPECT_EQ(Key::open(HKEY_CURRENT_USER, "").subKeys(), std::vector<std::string>({"Kept"})) << c.what;
    }
    // registryFailure carries the database's own message from the refused insert.
    EXPECT_NE(registryFailure().find("write refused"), std::string::npos) << registryFailure();
    // The same two entries alone succeed, so the earlier failures did not block later writes.
    EXPECT_EQ(writeBatch({good, fresh}), ERROR_SUCCESS) << "the hive works on after a failed batch";
    EXPECT_EQ(Key::open(HKEY_CURRENT_USER, "Fresh\\Below").text("v"), "x");
}

TEST_F(RegistryBatch, NamesHoldingANulAreRefusedNotCutShort) {
    Key key = Key::create(HKEY_CURRENT_USER, "Names");
    ASSERT_EQ(key.setText("a", "kept"), ERROR_SUCCESS);
    // Each call below names a value or key with a NUL inside; all are refused, and "a" still holds
    // "kept", so the text before the NUL was not used in its place.
    EXPECT_EQ(key.setText("a\0b"s, "lost"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(key.deleteValue("a\0b"s), ERROR_INVALID_PARAMETER);
    Value value;
    EXPECT_EQ(key.read("a\0b"s, value), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(key.text("a"), "kept");
    EXPECT_EQ(key.createSubKey("k\0x"s).error(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(key.deleteTree("k\0x"s), ERROR_INVALID_PARAMETER);
    // The refused createSubKey made no key "k" either.
    EXPECT_TRUE(key.subKeys().empty());
}

} // namespace
