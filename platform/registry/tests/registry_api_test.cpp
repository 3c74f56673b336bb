/*
 * Tests the Win32-style entry points (open, create, query, set, enumerate, delete, flush and
 * close) against a temporary hive. The RegistryApi fixture makes HKLM\Software\T holding "Name"
 * and the sub-key Child, and keeps one handle to each until TearDown closes them. The tests pin
 * down return codes for bad arguments and handles, names that ignore case but keep their first
 * spelling, separators and empty sub-keys, raw bytes and the sizes reported on short buffers,
 * enumeration order and how each walk reflects later writes, deletion with stale handles, and the
 * hive chosen through QELM_ROOT at each call.
 */
#include <testsupport/temproot.h>

#include <registry/registry.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using qelm::testing::TempRoot;

using namespace qelm::registry;

namespace {

// Byte view of a C string for RegSetValueExA; callers pass the length plus one so the terminator
// is stored, e.g. "abc" with 4.
const BYTE* bytesOf(const char* text) {
    return reinterpret_cast<const BYTE*>(text);
}

// The key HKLM\Software\T with value "Name" = "abc" and sub-key "Child".
class RegistryApi : public TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        // Creating Child also creates T above it; T is then opened as a separate handle.
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\T\\Child", &m_child), ERROR_SUCCESS);
        ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\T", &m_key), ERROR_SUCCESS);
        // Stored with its NUL, so queries of "Name" give 'a','b','c',0 and a size of 4.
        ASSERT_EQ(RegSetValueExA(m_key, "Name", 0, REG_SZ, bytesOf("abc"), 4), ERROR_SUCCESS);
    }
    void TearDown() override {
        // Both handles are closed here, so a test that closes m_child itself must put a live
        // handle back, as the stale-handle test does.
        RegCloseKey(m_child);
        RegCloseKey(m_key);
        TempRoot::TearDown();
    }

    // Two calls: the first, without a buffer, learns the size, and the second reads into a buffer
    // of exactly that size; EXPECT rather than ASSERT lets the helper still return after a failed
    // query.
    std::vector<BYTE> query(HKEY key, const char* name, DWORD* type = nullptr) {
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, type, nullptr, &size), ERROR_SUCCESS);
        std::vector<BYTE> data(size);
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, type, data.data(), &size), ERROR_SUCCESS);
        return data;
    }

    HKEY m_key = 0;
    HKEY m_child = 0;
};

struct CodeCase {
    const char* what;
    std::function<LONG(HKEY key)> call;
    LONG expected;
};

TEST_F(RegistryApi, ReturnCodes) {
    // HKEY takes plain integers here; this one is no handle any call returned.
    constexpr HKEY kBogus = 0x7654321;
    HKEY out = 0;
    // Two bytes are fewer than the 4 that "Name" needs, which drives the ERROR_MORE_DATA case.
    BYTE small[2] = {};
    DWORD size = sizeof small;
    char name[64] = {};
    DWORD nameSize = sizeof name;
    // Each call receives m_key, HKLM\Software\T; cases that ignore it use a root, handle 0 or
    // kBogus instead.
    const std::vector<CodeCase> cases = {
        {"open existing", [&](HKEY k) { return RegOpenKeyA(k, "Child", &out); }, ERROR_SUCCESS},
        {"open missing", [&](HKEY k) { return RegOpenKeyA(k, "Nope", &out); }, ERROR_FILE_NOT_FOUND},
        {"open below missing", [&](HKEY k) { return RegOpenKeyExA(k, "Nope\\Child", 0, KEY_READ, &out); },
         ERROR_FILE_NOT_FOUND},
        {"open without result", [](HKEY k) { return RegOpenKeyA(k, "Child", nullptr); }, ERROR_INVALID_PARAMETER},
        {"create without result", [](HKEY k) { return RegCreateKeyA(k, "New", nullptr); }, ERROR_INVALID_PARAMETER},
        {"open on a bogus handle", [&](HKEY) { return RegOpenKeyA(kBogus, "Child", &out); }, ERROR_INVALID_HANDLE},
        {"open on handle 0", [&](HKEY) { return RegOpenKeyA(0, "Child", &out); }, ERROR_INVALID_HANDLE},
        {"query missing value",
         [](HKEY k) { return RegQueryValueExA(k, "Missing", nullptr, nullptr, nullptr, nullptr); },
         ERROR_FILE_NOT_FOUND},
        {"query data without size",
         [&](HKEY k) { return RegQueryValueExA(k, "Name", nullptr, nullptr, small, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"query into a short buffer",
         [&](HKEY k) { return RegQueryValueExA(k, "Name", nullptr, nullptr, small, &size); }, ERROR_MORE_DATA},
        {"enum key past the end", [&](HKEY k) { return RegEnumKeyA(k, 1, name, sizeof name); }, ERROR_NO_MORE_ITEMS},
        {"enum key without buffer", [](HKEY k) { return RegEnumKeyA(k, 0, nullptr, 10); }, ERROR_INVALID_PARAMETER},
        {"enum value past the end",
         [&](HKEY k) { return RegEnumValueA(k, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr); },
         ERROR_NO_MORE_ITEMS},
        {"enum value without name size",
         [&](HKEY k) { return RegEnumValueA(k, 0, name, nullptr, nullptr, nullptr, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"set with null data and a size", [](HKEY k) { return RegSetValueExA(k, "X", 0, REG_BINARY, nullptr, 3); },
         ERROR_INVALID_PARAMETER},
        {"set on a bogus handle", [](HKEY) { return RegSetValueExA(kBogus, "X", 0, REG_SZ, bytesOf(""), 1); },
         ERROR_INVALID_HANDLE},
        {"delete a key with sub-keys", [](HKEY) { return RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\T"); },
         ERROR_ACCESS_DENIED},
        {"delete a root", [](HKEY) { return RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""); }, ERROR_ACCESS_DENIED},
        {"delete a missing key", [](HKEY k) { return RegDeleteKeyA(k, "Nope"); }, ERROR_FILE_NOT_FOUND},
        {"delete with null sub-key", [](HKEY k) { return RegDeleteKeyA(k, nullptr); }, ERROR_INVALID_PARAMETER},
        {"delete a missing value", [](HKEY k) { return RegDeleteValueA(k, "Missing"); }, ERROR_FILE_NOT_FOUND},
        {"flush", [](HKEY k) { return RegFlushKey(k); }, ERROR_SUCCESS},
        {"flush a bogus handle", [](HKEY) { return RegFlushKey(kBogus); }, ERROR_INVALID_HANDLE},
        {"close a bogus handle", [](HKEY) { return RegCloseKey(kBogus); }, ERROR_INVALID_HANDLE},
        {"close a root", [](HKEY) { return RegCloseKey(HKEY_CURRENT_USER); }, ERROR_SUCCESS},
    };
    for (const CodeCase& c : cases) {
        // A case may write a needed length into size or nameSize, so both are reset before each
        // call; any handle a case opened is closed and out cleared.
        size = sizeof small;
        nameSize = sizeof name;
        EXPECT_EQ(c.call(m_key), c.expected) << c.what;
        if (out != 0)
            RegCloseKey(std::exchange(out, 0));
    }
}

TEST_F(RegistryApi, FailedOpenLeavesAHandleThatFails) {
    // Preset to a nonzero value, so the test shows the failed open writes 0 into the result.
    HKEY key = 12345;
    EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Missing", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, 0);
    DWORD size = 0;
    // The zeroed handle is refused as invalid instead of reaching any key.
    EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryApi, KeyNamesIgnoreCaseAndKeepTheirFirstSpelling) {
    HKEY other = 0;
    // "SOFTWARE\t" reaches the fixture's key despite its case, and "CHILD" below it reaches the
    // existing Child, as the value written there is read through m_child as "V".
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\t", &other), ERROR_SUCCESS);
    EXPECT_EQ(query(other, "NAME"), std::vector<BYTE>({'a', 'b', 'c', 0}));
    HKEY again = 0;
    ASSERT_EQ(RegCreateKeyA(other, "CHILD", &again), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(again, "v", 0, REG_SZ, bytesOf("1"), 2), ERROR_SUCCESS);
    EXPECT_EQ(query(m_child, "V").size(), 2u);

    char name[16] = {};
    EXPECT_EQ(RegEnumKeyA(m_key, 0, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Child");
    // A single sub-key shows "CHILD" opened Child rather than adding a sibling.
    EXPECT_EQ(RegEnumKeyA(m_key, 1, name, sizeof name), ERROR_NO_MORE_ITEMS) << "CHILD made a second key";

    // A value rewritten under another spelling keeps the first one.
    ASSERT_EQ(RegSetValueExA(other, "NAME", 0, REG_SZ, bytesOf("xyz"), 4), ERROR_SUCCESS);
    DWORD nameSize = sizeof name;
    ASSERT_EQ(RegEnumValueA(m_key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // Enumeration still shows "Name", the spelling of the first write, though the data now comes
    // from the write under "NAME".
    EXPECT_STREQ(name, "Name");
    EXPECT_EQ(query(m_key, "name"), std::vector<BYTE>({'x', 'y', 'z', 0}));
    RegCloseKey(again);
    RegCloseKey(other);
}

TEST_F(RegistryApi, SeparatorsAndEmptySubKeys) {
    HKEY key = 0;
    // A leading and a trailing backslash are ignored.
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "\\Software\\T\\", &key), ERROR_SUCCESS);
    EXPECT_EQ(query(key, "Name").size(), 4u);
    RegCloseKey(key);

    // A root with no sub-key is the root itself; another key gives a new handle to itself.
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, nullptr, &key), ERROR_SUCCESS);
    // For a root, a null or empty sub-key hands back the root value itself; for any other key the
    // same call gives a distinct handle, and closing it leaves m_key usable.
    EXPECT_EQ(key, HKEY_CURRENT_USER);
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "", &key), ERROR_SUCCESS);
    EXPECT_EQ(key, HKEY_CLASSES_ROOT);
    ASSERT_EQ(RegOpenKeyExA(m_key, "", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_NE(key, m_key);
    EXPECT_EQ(query(key, "Name").size(), 4u);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(query(m_key, "Name").size(), 4u) << "closing the second handle closed the first";
}

TEST_F(RegistryApi, DefaultValueIsTheEmptyOrNullName) {
    // A null name and an empty name reach the same default value in set, query and delete.
    ASSERT_EQ(RegSetValueExA(m_key, nullptr, 0, REG_SZ, bytesOf("def"), 4), ERROR_SUCCESS);
    EXPECT_EQ(query(m_key, "").size(), 4u);
    ASSERT_EQ(RegDeleteValueA(m_key, ""), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(m_key, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryApi, TypesAndBytesAreStoredAsGiven) {
    struct TypeCase {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    // Nothing ties data to type: REG_SZ without a NUL, a three-byte DWORD, empty data and unlisted
    // type codes are all stored as given.
    const std::vector<TypeCase> cases = {
        {"text without NUL", REG_SZ, {'a', 'b'}},
        {"text with inner NULs", REG_EXPAND_SZ, {'%', 0, 'x', 0, 0}},
        {"short dword", REG_DWORD, {1, 2, 3}},
        {"empty none", REG_NONE, {}},
        {"binary", REG_BINARY, {0, 255, 0, 128, 10, 13}},
        {"multi", REG_MULTI_SZ, {'a', 0, 'b', 0, 0}},
        {"link", REG_LINK, {'x'}},
        {"resource list", REG_RESOURCE_LIST, {1, 0, 0, 0}},
        {"odd type", 0x12345678u, {9}},
        {"top type", 0xFFFFFFFFu, {7, 7}},
    };
    // All cases are written before any is read, so each later write also shows it did not disturb
    // the earlier values.
    for (const TypeCase& c : cases)
        ASSERT_EQ(RegSetValueExA(m_key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS)
            << c.name;
    for (const TypeCase& c : cases) {
        DWORD type = 0;
        EXPECT_EQ(query(m_key, c.name, &type), c.data) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }
}

TEST_F(RegistryApi, DwordIsFourBytesLowFirst) {
    const DWORD number = 0x12345678;
    BYTE raw[4];
    std::memcpy(raw, &number, 4); // the machine's order, which the caller hands over as Windows programs do
    ASSERT_EQ(RegSetValueExA(m_key, "n", 0, REG_DWORD, raw, 4), ERROR_SUCCESS);
    DWORD type = 0;
    EXPECT_EQ(query(m_key, "n", &type), std::vector<BYTE>({0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(type, REG_DWORD);
}

TEST_F(RegistryApi, QuerySizesAndShortBuffers) {
    const std::string big(3000, 'z');
    // 3001 covers the 3000 letters plus the NUL.
    ASSERT_EQ(RegSetValueExA(m_key, "big", 0, REG_SZ, bytesOf(big.c_str()), 3001), ERROR_SUCCESS);

    DWORD size = 0;
    DWORD type = 0;
    // Without a data buffer only the type and the 3001 bytes needed are reported.
    ASSERT_EQ(RegQueryValueExA(m_key, "big", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 3001u);
    EXPECT_EQ(type, REG_SZ);

    std::vector<BYTE> buffer(2048, ' ');
    size = 2048;
    // A 2048-byte buffer is too short: the call fails with ERROR_MORE_DATA and overwrites size
    // with the 3001 needed.
    EXPECT_EQ(RegQueryValueExA(m_key, "big", nullptr, &type, buffer.data(), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 3001u) << "the size needed is told";

    std::vector<BYTE> exact(4, ' ');
    size = 4;
    EXPECT_EQ(RegQueryValueExA(m_key, "Name", nullptr, nullptr, exact.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(exact, std::vector<BYTE>({'a', 'b', 'c', 0}));
    size = 3;
    // One byte short of "abc" and its NUL fails the same way and reports 4.
    EXPECT_EQ(RegQueryValueExA(m_key, "Name", nullptr, nullptr, exact.data(), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
}

TEST_F(RegistryApi, EnumerationIsInOrderOfNameWithoutCase) {
    for (const char* name : {"b", "A", "c", "B2"}) {
        HKEY sub = 0;
        ASSERT_EQ(RegCreateKeyA(m_child, name, &sub), ERROR_SUCCESS);
        RegCloseKey(sub);
        ASSERT_EQ(RegSetValueExA(m_child, name, 0, REG_SZ, bytesOf(name), static_cast<DWORD>(strlen(name) + 1)),
                  ERROR_SUCCESS);
    }
    // Names sort ignoring case, and "b" comes before "B2" as its prefix, giving A, b, B2, c for
    // sub-keys and values alike.
    const std::vector<std::string> expected = {"A", "b", "B2", "c"};
    char name[8];
    for (DWORD i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(RegEnumKeyA(m_child, i, name, sizeof name), ERROR_SUCCESS);
        EXPECT_EQ(name, expected[i]);
        DWORD nameSize = sizeof name;
        DWORD type = 0;
        BYTE data[8] = {};
        DWORD dataSize = sizeof data;
        ASSERT_EQ(RegEnumValueA(m_child, i, name, &nameSize, nullptr, &type, data, &dataSize), ERROR_SUCCESS);
        EXPECT_EQ(name, expected[i]);
        // The value was written with strlen + 1 bytes, so the data size counts the NUL while the
        // returned name length does not: "B2" gives 2 and 3.
        EXPECT_EQ(nameSize, expected[i].size()) << "the name length leaves out the NUL";
        EXPECT_EQ(dataSize, expected[i].size() + 1);
        EXPECT_EQ(type, REG_SZ);
    }
    EXPECT_EQ(RegEnumKeyA(m_child, 4, name, sizeof name), ERROR_NO_MORE_ITEMS);
    DWORD nameSize = sizeof name;
    EXPECT_EQ(RegEnumValueA(m_child, 4, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

// The names a walk from index 0 finds.
std::vector<std::string> valueNames(HKEY key) {
    std::vector<std::string> names;
    char name[64];
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof name;
        // Any failing code ends the walk, not only ERROR_NO_MORE_ITEMS; the name is built from the
        // returned length, which leaves out the NUL.
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return names;
        names.emplace_back(name, nameSize);
    }
}

std::vector<std::string> subKeyNames(HKEY key) {
    std::vector<std::string> names;
    char name[64];
    // Sub-key names are read up to their NUL.
    for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i)
        names.emplace_back(name);
    return names;
}

TEST_F(RegistryApi, EachWalkSeesTheKeyAsItStandsWhenItStarts) {
    HKEY other = 0;
    // A second handle to the same key, opened through a lowercase path, makes the changes the
    // m_key walks must notice.
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "software\\t", &other), ERROR_SUCCESS);
    using Names = std::vector<std::string>;
    EXPECT_EQ(valueNames(m_key), Names({"Name"}));
    EXPECT_EQ(subKeyNames(m_key), Names({"Child"}));

    // Written and deleted through another handle between two walks.
    ASSERT_EQ(RegSetValueExA(other, "Added", 0, REG_SZ, bytesOf("x"), 2), ERROR_SUCCESS);
    HKEY sub = 0;
    ASSERT_EQ(RegCreateKeyA(other, "Brother", &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
    // New names appear in their sorted places on the next walk from index 0, and deleted ones
    // vanish the same way.
    EXPECT_EQ(valueNames(m_key), Names({"Added", "Name"}));
    EXPECT_EQ(subKeyNames(m_key), Names({"Brother", "Child"}));
    ASSERT_EQ(RegDeleteValueA(other, "Name"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyA(other, "Brother"), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(m_key), Names({"Added"}));
    EXPECT_EQ(subKeyNames(m_key), Names({"Child"}));

    // A write of this process during a walk: the indexes after it are read anew.
    char name[64];
    DWORD nameSize = sizeof name;
    // Index 0 is "Added", the only value left; after "Zulu" is written, index 1 is read from the
    // key as it now stands.
    ASSERT_EQ(RegEnumValueA(m_key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(other, "Zulu", 0, REG_SZ, bytesOf("z"), 2), ERROR_SUCCESS);
    nameSize = sizeof name;
    ASSERT_EQ(RegEnumValueA(m_key, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Zulu");

    // The key deleted through another handle: the next walk says so.
    ASSERT_EQ(RegDeleteKeyA(other, "Child"), ERROR_SUCCESS);
    // With Child deleted through another handle, walks on m_child report ERROR_KEY_DELETED rather
    // than running out of items.
    EXPECT_EQ(RegEnumKeyA(m_child, 0, name, sizeof name), ERROR_KEY_DELETED);
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumValueA(m_child, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    RegCloseKey(other);
}

TEST_F(RegistryApi, EnumerationWithShortBuffers) {
    // Rewritten to 7 bytes: "abcdef" plus its NUL.
    ASSERT_EQ(RegSetValueExA(m_key, "Name", 0, REG_SZ, bytesOf("abcdef"), 7), ERROR_SUCCESS);

    char name[5];
    // The size given to RegEnumKeyA must leave room for the NUL: "Child" needs 6.
    EXPECT_EQ(RegEnumKeyA(m_key, 0, name, 5), ERROR_MORE_DATA) << "\"Child\" needs 6 with its NUL";
    char fits[6];
    EXPECT_EQ(RegEnumKeyA(m_key, 0, fits, 6), ERROR_SUCCESS);
    EXPECT_STREQ(fits, "Child");

    std::memset(name, '#', sizeof name);
    // nameSize for RegEnumValueA also counts the NUL, so 4 is one short.
    DWORD nameSize = 4; // "Name" needs 5
    EXPECT_EQ(RegEnumValueA(m_key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(name[0], '#') << "a short name buffer is left alone";

    BYTE data[4] = {};
    DWORD dataSize = sizeof data;
    nameSize = sizeof name;
    // The name fits but the 4-byte data buffer does not: ERROR_MORE_DATA, with dataSize set to the
    // 7 needed.
    EXPECT_EQ(RegEnumValueA(m_key, 0, name, &nameSize, nullptr, nullptr, data, &dataSize), ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 7u);

    // No data buffer: the size alone is told.
    dataSize = 0;
    nameSize = sizeof name;
    // With no data buffer the call succeeds and tells the data size, and nameSize comes back as
    // the name length without its NUL.
    EXPECT_EQ(RegEnumValueA(m_key, 0, name, &nameSize, nullptr, nullptr, nullptr, &dataSize), ERROR_SUCCESS);
    EXPECT_EQ(dataSize, 7u);
    EXPECT_EQ(nameSize, 4u);
}

TEST_F(RegistryApi, DeleteKeyTakesItsValuesAndNeedsNoSubKeys) {
    ASSERT_EQ(RegSetValueExA(m_child, "gone", 0, REG_SZ, bytesOf("x"), 2), ERROR_SUCCESS);
    // T still has Child and cannot be deleted; Child, named in another case, goes with its value,
    // and a second delete finds nothing.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\T"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "software\\t\\CHILD"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\T\\Child"), ERROR_FILE_NOT_FOUND);

    HKEY fresh = 0;
    ASSERT_EQ(RegCreateKeyA(m_key, "Child", &fresh), ERROR_SUCCESS);
    // A key made again under the old name starts with no values.
    EXPECT_EQ(RegQueryValueExA(fresh, "gone", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    RegCloseKey(fresh);

    // The emptied key goes too.
    ASSERT_EQ(RegDeleteKeyA(m_key, "Child"), ERROR_SUCCESS);
    // With Child gone, T and its own "Name" value are deleted in one call.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\T"), ERROR_SUCCESS);
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\T", &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryApi, HandlesOfDeletedKeysAndClosedHandlesFailCleanly) {
    // Deleting Child leaves m_child open but pointing at a removed key, and every call through it
    // except close reports ERROR_KEY_DELETED.
    ASSERT_EQ(RegDeleteKeyA(m_key, "Child"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(m_child, "x", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegSetValueExA(m_child, "x", 0, REG_SZ, bytesOf("x"), 2), ERROR_KEY_DELETED);
    HKEY sub = 0;
    EXPECT_EQ(RegCreateKeyA(m_child, "Sub", &sub), ERROR_KEY_DELETED);
    char name[8];
    EXPECT_EQ(RegEnumKeyA(m_child, 0, name, sizeof name), ERROR_KEY_DELETED);
    EXPECT_EQ(RegFlushKey(m_child), ERROR_KEY_DELETED);

    // Re-creating the key does not bring the old handle back to life.
    HKEY again = 0;
    ASSERT_EQ(RegCreateKeyA(m_key, "Child", &again), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(m_child, "x", 0, REG_SZ, bytesOf("x"), 2), ERROR_KEY_DELETED);
    // Close still succeeds once on the stale handle; after that the value is unknown and calls
    // report ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegCloseKey(m_child), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(m_child), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(m_child, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    // TearDown closes m_child, so it takes the live handle to the new Child instead of the one
    // already closed.
    m_child = again;
}

TEST_F(RegistryApi, HandlesDoNotCrossToAnotherHive) {
    const std::string first = std::getenv("QELM_ROOT");
    const std::filesystem::path second = root() / "other";
    // Pointing QELM_ROOT at another folder switches hive at the next call: m_key from the first
    // hive is refused, the key is missing there, and the second hive file is created on first use;
    // restoring the variable gives back the first hive with its key.
    setenv("QELM_ROOT", second.c_str(), 1);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(m_key, "Name", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\T", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(std::filesystem::exists(second / "registry.db"));
    setenv("QELM_ROOT", first.c_str(), 1);
    EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\T", &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryApi, AReplacedHiveFileIsOpenedAnew) {
    // The hive is replaced under the process: the next call opens the new file, empty.
    std::filesystem::remove(root() / "registry.db");
    // The SQLite -wal and -shm companions go with the main file, so nothing of the old hive
    // remains; the next call opens a new, empty file, where the key is missing until created.
    std::filesystem::remove(root() / "registry.db-wal");
    std::filesystem::remove(root() / "registry.db-shm");
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\T", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\T", &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

} // namespace
