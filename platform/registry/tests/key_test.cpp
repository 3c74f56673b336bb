/*
 * Checks key path parsing and the Value builders and readers without a hive, then uses a temporary
 * hive from TempRoot to check the Key wrapper: writing and reading through separate handles,
 * listing, long names, deleting trees, and handle ownership across moves. Parsing accepts a root
 * by its short or long name in any case and drops doubled and trailing separators, while texts
 * naming no known root are refused.
 */
#include <testsupport/temproot.h>

#include <registry/key.h>

#include <optional>
#include <string>
#include <vector>

using qelm::testing::TempRoot;

using namespace qelm::registry;

namespace {

TEST(RegistryKeyPath, ParsesRootsAndNames) {
    struct Case {
        const char* text;
        HKEY root;
        const char* subKey;
    };
    // "hklm\" and "HKCU\a\\b\" show a trailing backslash dropped and a doubled one read as a
    // single separator; the names after the root keep their spelling.
    const Case cases[] = {
        {"HKLM", HKEY_LOCAL_MACHINE, ""},
        {"hklm\\", HKEY_LOCAL_MACHINE, ""},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\X", HKEY_LOCAL_MACHINE, "SOFTWARE\\X"},
        {"HKCU\\a\\\\b\\", HKEY_CURRENT_USER, "a\\b"},
        {"hkey_classes_root\\CLSID\\{00000000-0000-0000-0000-000000000000}", HKEY_CLASSES_ROOT,
         "CLSID\\{00000000-0000-0000-0000-000000000000}"},
        {"HKCR\\.txt", HKEY_CLASSES_ROOT, ".txt"},
        {"HKU\\.DEFAULT", HKEY_USERS, ".DEFAULT"},
        {"HKCC\\System", HKEY_CURRENT_CONFIG, "System"},
        {"HKEY_DYN_DATA\\x y", HKEY_DYN_DATA, "x y"},
    };
    for (const Case& c : cases) {
        const std::optional<KeyPath> path = parseKeyPath(c.text);
        ASSERT_TRUE(path) << c.text;
        EXPECT_EQ(path->root, c.root) << c.text;
        EXPECT_EQ(path->subKey, c.subKey) << c.text;
    }
    // text() spells the root in its long form whatever form was parsed.
    EXPECT_EQ(parseKeyPath("HKLM\\\\SOFTWARE\\X\\")->text(), "HKEY_LOCAL_MACHINE\\SOFTWARE\\X");
    EXPECT_EQ(parseKeyPath("HKCU")->child("A").child("B").text(), "HKEY_CURRENT_USER\\A\\B");
}

TEST(RegistryKeyPath, RefusesWhatIsNoRoot) {
    // Each names no root of this registry: a typo, an empty text, a remote
    // machine, a key path without its root, a root name with extra letters.
    for (const char* text : {"HKXX\\A", "", "\\\\machine\\HKLM\\A", "\\HKLM\\A", "SOFTWARE\\X", "HKLMX"})
        EXPECT_FALSE(parseKeyPath(text)) << text;
}

TEST(RegistryValue, BuildsAndReadsTypedData) {
    EXPECT_EQ(Value::text("n", "ab").data, std::vector<BYTE>({'a', 'b', 0}));
    EXPECT_EQ(Value::dword("n", 0x01020304).data, std::vector<BYTE>({4, 3, 2, 1}));
    EXPECT_EQ(Value::qword("n", 0x0102030405060708ull).asQword(), 0x0102030405060708ull);
    EXPECT_EQ(Value::multiText("m", {"a", "bc"}).data, std::vector<BYTE>({'a', 0, 'b', 'c', 0, 0}));
    EXPECT_EQ(Value::multiText("m", {"a", "bc"}).asMultiText(), std::vector<std::string>({"a", "bc"}));
    EXPECT_EQ(Value::bytes("b", {'x', 'y'}, REG_SZ).asText(), "xy") << "text without its NUL";
    EXPECT_FALSE(Value::bytes("b", {1, 2, 3}, REG_DWORD).asDword()) << "three bytes are no number";

    // Besides the named types, the list holds the two types the table keeps by number and the
    // unlisted 12 and 0xFFFFFFFF, which travel as decimal text; each code must map back to itself.
    for (DWORD type : {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_DWORD_BIG_ENDIAN, REG_LINK,
                       REG_MULTI_SZ, REG_RESOURCE_LIST, REG_QWORD, DWORD{9}, DWORD{10}, DWORD{12}, DWORD{0xFFFFFFFF}})
        EXPECT_EQ(typeFromName(typeName(type)), type) << typeName(type);
    EXPECT_EQ(typeName(REG_EXPAND_SZ), "REG_EXPAND_SZ");
    EXPECT_EQ(typeFromName("reg_dword"), REG_DWORD);
    EXPECT_FALSE(typeFromName("REG_TEXT"));
    EXPECT_FALSE(typeFromName(""));
}

class RegistryKey : public TempRoot {};

TEST_F(RegistryKey, WritesReadsAndListsThroughOneHandle) {
    Key key = Key::create(HKEY_CLASSES_ROOT, "CLSID\\{1}\\InprocServer32");
    ASSERT_TRUE(key.isOpen()) << key.error();
    EXPECT_EQ(key.setText("", "/opt/halvik.so"), ERROR_SUCCESS);
    EXPECT_EQ(key.setText("ThreadingModel", "Apartment"), ERROR_SUCCESS);
    EXPECT_EQ(key.setDword("Count", 7), ERROR_SUCCESS);

    // The same key is reached through lowercase names and a path parsed from text.
    Key same = Key::open(*parseKeyPath("HKCR\\clsid\\{1}\\inprocserver32"));
    ASSERT_TRUE(same.isOpen());
    EXPECT_EQ(same.text(""), "/opt/halvik.so");
    // Value names match regardless of case: "count" reads "Count".
    EXPECT_EQ(same.dword("count"), 7u);
    EXPECT_FALSE(same.text("Missing"));
    // Values come back ordered by name ignoring case, the empty default name first, each equal to
    // the one built here in name, type and bytes.
    const std::vector<Value> values = same.values();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], Value::text("", "/opt/halvik.so"));
    EXPECT_EQ(values[1], Value::dword("Count", 7));
    EXPECT_EQ(values[2], Value::text("ThreadingModel", "Apartment"));
    EXPECT_EQ(same.deleteValue("count"), ERROR_SUCCESS);
    EXPECT_EQ(same.values().size(), 2u);

    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "CLSID").subKeys(), std::vector<std::string>({"{1}"}));
    Key missing = Key::open(HKEY_CLASSES_ROOT, "CLSID\\{2}");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.error(), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryKey, ListsNamesAndDataLongerThanItsFirstBuffers) {
    Key key = Key::create(HKEY_CURRENT_USER, "Long");
    // A 700-byte name with 5000 bytes of data and a 600-byte sub-key name must each be listed
    // whole.
    const std::string name(700, 'n');
    const std::string data(5000, 'd');
    ASSERT_EQ(key.setText(name, data), ERROR_SUCCESS);
    ASSERT_TRUE(key.createSubKey(std::string(600, 'k')).isOpen());
    const std::vector<Value> values = key.values();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], Value::text(name, data));
    EXPECT_EQ(key.subKeys(), std::vector<std::string>({std::string(600, 'k')}));
}

TEST_F(RegistryKey, DeleteTreeRemovesEverythingBelow) {
    Key root = Key::create(HKEY_LOCAL_MACHINE, "SOFTWARE");
    for (const char* path : {"Tree\\A\\B\\C", "Tree\\A\\D", "Tree\\E", "Kept"})
        ASSERT_EQ(root.createSubKey(path).setText("v", path), ERROR_SUCCESS);
    // A key with sub-keys refuses deleteSubKey but goes with deleteTree, which matches "tree" to
    // "Tree"; a second deleteTree finds nothing.
    EXPECT_EQ(root.deleteSubKey("Tree"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(root.deleteTree("tree"), ERROR_SUCCESS);
    EXPECT_EQ(root.subKeys(), std::vector<std::string>({"Kept"}));
    EXPECT_EQ(root.deleteTree("Tree"), ERROR_FILE_NOT_FOUND);
    // A root cannot be deleted as a tree, and Kept is still there afterwards.
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "").deleteTree(""), ERROR_ACCESS_DENIED) << "a root stays";
    EXPECT_EQ(root.subKeys(), std::vector<std::string>({"Kept"}));
}

TEST_F(RegistryKey, MovedKeyClosesOnce) {
    Key first = Key::create(HKEY_CURRENT_USER, "Moved");
    const HKEY handle = first.handle();
    Key second = std::move(first);
    // The moved-from key gives up its handle, so only second owns it.
    EXPECT_FALSE(first.isOpen());
    EXPECT_EQ(second.handle(), handle);
    // Assigning an empty Key closes the handle second held; a further close of the same value is
    // then refused, so the move left exactly one owner.
    second = Key();
    EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE) << "the move-assigned key closed its handle";
}

} // namespace
