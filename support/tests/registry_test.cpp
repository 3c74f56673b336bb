// The registry methods against the real hive of the test's root: values are
// set and checked with the registry functions directly.

#include "halviktest.h"

#include <registry/registry.h>

using namespace halviktest;
namespace reg = qelm::registry;
using qelm::halvik::InTypes;

namespace {

constexpr std::int32_t kMachine = qelm::halvik::ValLocalMachine;
const std::string kSection = "Software\\Qelm Test\\Halvik";

class HalvikRegistryTest : public HalvikTest {
protected:
    // Stores a value as given: type and bytes.
    void set(const std::string& name, reg::DWORD type, const std::string& bytes,
             const std::string& section = kSection) {
        // RegCreateKeyA opens the key or creates it with any missing parents. The App Paths case
        // and the sub-key tests rely on this, because they write into keys that do not exist yet.
        reg::HKEY key = 0;
        ASSERT_EQ(reg::RegCreateKeyA(reg::HKEY_LOCAL_MACHINE, section.c_str(), &key), reg::ERROR_SUCCESS);
        // The size passed is bytes.size(), so every byte of the string is stored as given,
        // embedded NULs included. Callers add any terminator themselves, and some cases leave it
        // out on purpose.
        ASSERT_EQ(reg::RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const reg::BYTE*>(bytes.data()),
                                      static_cast<reg::DWORD>(bytes.size())),
                  reg::ERROR_SUCCESS);
        reg::RegCloseKey(key);
    }
    // One NUL is appended, so "hi" is stored as 3 bytes. This matches a registry text with its
    // terminator, which the read side then drops.
    void setText(const std::string& name, const std::string& text, const std::string& section = kSection) {
        set(name, reg::REG_SZ, text + std::string(1, '\0'), section);
    }
    void setNumber(const std::string& name, std::uint32_t number) {
        // The bytes are laid out little-endian by hand, whatever the host order. For example, 1234
        // = 0x4D2 becomes D2 04 00 00.
        const char bytes[4] = {char(number), char(number >> 8), char(number >> 16), char(number >> 24)};
        set(name, reg::REG_DWORD, std::string(bytes, 4));
    }

    // A stored value: its type and bytes; type 0xFFFF when missing.
    std::pair<reg::DWORD, std::string> stored(const std::string& name) {
        reg::HKEY key = 0;
        if (reg::RegOpenKeyA(reg::HKEY_LOCAL_MACHINE, kSection.c_str(), &key) != reg::ERROR_SUCCESS)
            return {0xFFFF, ""};
        // A 4096-byte buffer is used. size goes in as its capacity and comes back as the number of
        // bytes stored, so substr keeps exactly the stored bytes, terminator and all.
        std::string data(4096, '\0');
        reg::DWORD type = 0;
        reg::DWORD size = static_cast<reg::DWORD>(data.size());
        reg::LONG result =
            reg::RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<reg::BYTE*>(data.data()), &size);
        reg::RegCloseKey(key);
        // A missing key and a missing value both give 0xFFFF. The delete test uses this to see
        // that a value is gone.
        if (result != reg::ERROR_SUCCESS)
            return {0xFFFF, ""};
        return {type, data.substr(0, size)};
    }

    // The key is only opened, never created, so asking does not bring a deleted key back.
    bool keyExists(const std::string& section) {
        reg::HKEY key = 0;
        if (reg::RegOpenKeyA(reg::HKEY_LOCAL_MACHINE, section.c_str(), &key) != reg::ERROR_SUCCESS)
            return false;
        reg::RegCloseKey(key);
        return true;
    }

    std::string read(const std::string& name, const std::string& section = kSection) {
        // "stale" is a seed. Where a test expects "", it shows that ReadRegistry overwrote its
        // output for a missing key or value rather than leaving it alone.
        std::string result = "stale";
        EXPECT_EQ(cls().ReadRegistry(kMachine, section, name, &result), qelm::com::hr::S_OK);
        return result;
    }

    // Every write goes to kSection under kMachine. The test then reads the raw bytes back with
    // stored().
    void write(const std::string& name, InTypes type, const Variant& value) {
        EXPECT_EQ(cls().WriteRegistry(kMachine, kSection, name, type, value), qelm::com::hr::S_OK);
    }

    // The index goes in by pointer. The test then checks that ReadRegistryGetAll left it as
    // passed.
    Variant all(std::int32_t index, const std::string& section = kSection) {
        Variant result;
        std::int32_t idx = index;
        EXPECT_EQ(cls().ReadRegistryGetAll(kMachine, section, &idx, &result), qelm::com::hr::S_OK);
        EXPECT_EQ(idx, index);
        return result;
    }
};

// Builds the whole array ReadRegistryGetAll is expected to return, in the order type code, name,
// data.
Variant triple(std::int32_t type, const std::string& name, const std::string& data) {
    return Variant(VariantArray::fromList({type, name, data}));
}

TEST_F(HalvikRegistryTest, ReadRegistryDecodesTextAndNumbers) {
    const std::string appPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroRd32.exe";
    // The App Paths key does not exist yet. Reading from it still gives S_OK and an empty text.
    EXPECT_EQ(read("Path", appPaths), "") << "no such key";
    setText("Path", "/opt/reader/Reader", appPaths);
    EXPECT_EQ(read("Path", appPaths), "/opt/reader/Reader");
    EXPECT_EQ(read("Other", appPaths), "") << "no such value";

    struct NumberCase {
        std::uint32_t number;
        const char* text;
    };
    // Three digits at least, and then only the first three: the size of a
    // number (4) less one.
    const NumberCase numbers[] = {
        {5, "005"}, {0, "000"}, {7, "007"}, {65536, "655"}, {1234, "123"}, {99, "099"}, {0xFFFFFFFFu, "429"},
    };
    // Every case overwrites the same value "n". The number is turned into decimal text, padded to
    // three digits and cut to three. For example, 65536 gives "655", 5 gives "005", and 0xFFFFFFFF
    // gives "4294967295", then "429", so the number is read as unsigned.
    for (const NumberCase& entry : numbers) {
        setNumber("n", entry.number);
        EXPECT_EQ(read("n"), entry.text) << entry.number;
    }

    struct TextCase {
        std::string name;
        reg::DWORD type;
        std::string bytes;
        std::string text;
    };
    // Each read drops the last stored byte. "ação" in UTF-8 is 6 bytes plus the NUL, 7 in all.
    // "abc" loses its "c". A value of 2048 bytes reads back whole, but one of 2049 bytes reads as
    // empty.
    const TextCase texts[] = {
        {"plain", reg::REG_SZ, std::string("ação\0", 7), "ação"},
        {"empty", reg::REG_SZ, std::string(1, '\0'), ""},
        {"no nul", reg::REG_SZ, "abc", "ab"}, // the last byte goes, NUL or not
        {"nothing", reg::REG_BINARY, "", ""}, // no data: nothing to cut
        {"expand", reg::REG_EXPAND_SZ, std::string("%x%\0", 4), "%x%"},
        {"", reg::REG_SZ, std::string("default\0", 8), "default"},
        {"longest", reg::REG_SZ, std::string(2047, 'L') + std::string(1, '\0'), std::string(2047, 'L')},
        {"too long", reg::REG_SZ, std::string(2048, 'L') + std::string(1, '\0'), ""},
    };
    // The names differ, so each set adds a new value to kSection. The empty name is the key's
    // default value.
    for (const TextCase& entry : texts) {
        set(entry.name, entry.type, entry.bytes);
        EXPECT_EQ(read(entry.name), entry.text) << "\"" << entry.name << "\"";
    }
    // Going by name through call() gives the same text as the direct method, wrapped in a Variant.
    EXPECT_EQ(call("ReadRegistry", {kMachine, kSection, "plain"}), Variant("ação"));
}

TEST_F(HalvikRegistryTest, WriteRegistryStoresNumbersOrText) {
    struct Case {
        const char* name;
        InTypes type;
        Variant value;
        reg::DWORD storedType;
        std::string bytes;
    };
    // Text given for a DWORD is parsed: "12" is stored as 0x0C little-endian. Text that is not a
    // number, and null, store 0. -2 is stored as its two's-complement bytes. ValXString and
    // ValBinary are still stored as NUL-ended REG_SZ text. Other types are turned to text: 42
    // gives "42", and true gives "True".
    const Case cases[] = {
        {"dword", qelm::halvik::ValDWord, "12", reg::REG_DWORD, std::string("\x0c\0\0\0", 4)},
        {"negative", qelm::halvik::ValDWord, std::int32_t(-2), reg::REG_DWORD, "\xfe\xff\xff\xff"},
        {"not a number", qelm::halvik::ValDWord, "abc", reg::REG_DWORD, std::string(4, '\0')},
        {"null number", qelm::halvik::ValDWord, Variant::null(), reg::REG_DWORD, std::string(4, '\0')},
        {"expand", qelm::halvik::ValXString, "%PATH%", reg::REG_SZ, std::string("%PATH%\0", 7)},
        {"binary", qelm::halvik::ValBinary, "bytes", reg::REG_SZ, std::string("bytes\0", 6)},
        {"text", qelm::halvik::ValString, "ação", reg::REG_SZ, std::string("ação\0", 7)},
        {"number as text", qelm::halvik::ValString, std::int32_t(42), reg::REG_SZ, std::string("42\0", 3)},
        {"boolean", qelm::halvik::ValString, true, reg::REG_SZ, std::string("True\0", 5)},
        {"null text", qelm::halvik::ValString, Variant::null(), reg::REG_SZ, std::string(1, '\0')},
    };
    for (const Case& entry : cases) {
        write(entry.name, entry.type, entry.value);
        EXPECT_EQ(stored(entry.name), std::make_pair(entry.storedType, entry.bytes)) << entry.name;
    }
    EXPECT_EQ(read("text"), "ação") << "written text reads back unchanged";
    // The stored 12 reads back under the three-digit rule as "012".
    EXPECT_EQ(read("dword"), "012");

    // The type travels as a plain int32 when called by name. WriteRegistry returns an empty
    // Variant.
    EXPECT_EQ(call("WriteRegistry", {kMachine, kSection, "by name", std::int32_t(qelm::halvik::ValDWord), "7"}),
              Variant());
    EXPECT_EQ(stored("by name"), std::make_pair(reg::REG_DWORD, std::string("\x07\0\0\0", 4)));
    EXPECT_EQ(call("ReadRegistry", {kMachine, kSection, "by name"}), Variant("007"));
}

TEST_F(HalvikRegistryTest, SubkeysByIndex) {
    // The children are created in the order Beta, alpha, Gamma. Each key appears by setting its
    // default value.
    for (const char* name : {"Beta", "alpha", "Gamma"})
        setText("", name, kSection + "\\" + name);
    struct Case {
        std::int32_t index;
        const char* name;
    };
    // The expected order, alpha, Beta, Gamma, is neither the creation order nor case-sensitive
    // byte order (which would put "alpha" last). Indexes past the end, and negative ones, give "".
    const Case cases[] = {{0, "alpha"}, {1, "Beta"}, {2, "Gamma"}, {3, ""}, {-1, ""}};
    for (const Case& entry : cases) {
        std::int32_t idx = entry.index;
        std::string result = "stale";
        EXPECT_EQ(cls().ReadRegistryGetSubkey(kMachine, kSection, &idx, &result), qelm::com::hr::S_OK);
        EXPECT_EQ(result, entry.name) << entry.index;
        EXPECT_EQ(idx, entry.index);
    }
    std::int32_t idx = 0;
    std::string result = "stale";
    // A parent key that does not exist gives an empty name with S_OK, not an error.
    EXPECT_EQ(cls().ReadRegistryGetSubkey(kMachine, "Software\\Missing", &idx, &result), qelm::com::hr::S_OK);
    EXPECT_EQ(result, "");
}

TEST_F(HalvikRegistryTest, ValuesByIndexWithTheirTypes) {
    setText("a text", "hello");
    setNumber("b number", 5);
    set("c nothing", reg::REG_BINARY, "");
    // Any index with no value returns this same triple: type 0, a name of 2048 spaces, and empty
    // data.
    const Variant failure = triple(0, std::string(2048, ' '), "");
    EXPECT_EQ(all(0), triple(1, "a text", "hello"));
    // A number comes back as the same three-digit text ReadRegistry gives. The type codes 1, 4 and
    // 3 are the registry's REG_SZ, REG_DWORD and REG_BINARY.
    EXPECT_EQ(all(1), triple(4, "b number", "005"));
    EXPECT_EQ(all(2), triple(3, "c nothing", ""));
    EXPECT_EQ(all(3), failure) << "past the last value";
    EXPECT_EQ(all(-1), failure);
    EXPECT_EQ(all(0, "Software\\Missing"), failure);

    const Variant first = all(0);
    // The result is a zero-based array whose type code is a Long, not some other integer variant.
    ASSERT_EQ(first.type(), qelm::com::VarType::Array);
    EXPECT_EQ(first.array().lowerBound(0), 0);
    EXPECT_EQ(first.array().at({0}).type(), qelm::com::VarType::Long);

    std::vector<Variant> args = {kMachine, kSection, std::int32_t(1)};
    EXPECT_EQ(call("ReadRegistryGetAll", args), triple(4, "b number", "005"));
    // The index passed by name through call() is not written back into args.
    EXPECT_EQ(args[2], Variant(std::int32_t(1)));
}

TEST_F(HalvikRegistryTest, DeletingKeysAndValuesFailsSilently) {
    setText("v", "x");
    setText("w", "y");
    std::string result = "stale";
    // A successful delete still clears the output to "" and leaves the other value in place.
    EXPECT_EQ(cls().DeleteValue(kMachine, kSection, "v", &result), qelm::com::hr::S_OK);
    EXPECT_EQ(result, "");
    EXPECT_EQ(stored("v").first, 0xFFFFu);
    EXPECT_EQ(read("w"), "y");
    result = "stale";
    // A value or key that does not exist is also reported as S_OK with "". Nothing tells a miss
    // apart from a delete.
    EXPECT_EQ(cls().DeleteValue(kMachine, kSection, "never there", &result), qelm::com::hr::S_OK);
    EXPECT_EQ(result, "");
    EXPECT_EQ(cls().DeleteValue(kMachine, "Software\\Missing", "v", &result), qelm::com::hr::S_OK);

    // Setting the default value of Child creates kSection\Child, so kSection now has a sub-key.
    setText("", "leaf", kSection + "\\Child");
    // A key that still has a sub-key stays: the registry's rule.
    EXPECT_EQ(cls().DeleteSubkey(kMachine, kSection, &result), qelm::com::hr::S_OK);
    EXPECT_EQ(result, "");
    EXPECT_TRUE(keyExists(kSection));
    EXPECT_EQ(cls().DeleteSubkey(kMachine, kSection + "\\Child", &result), qelm::com::hr::S_OK);
    EXPECT_FALSE(keyExists(kSection + "\\Child"));
    EXPECT_EQ(call("DeleteSubkey", {kMachine, kSection}), Variant(""));
    EXPECT_FALSE(keyExists(kSection));
    EXPECT_EQ(call("DeleteSubkey", {kMachine, kSection}), Variant("")) << "a missing key is no failure";
}

TEST_F(HalvikRegistryTest, EnumerationValues) {
    using namespace qelm::halvik;
    // These equalities are why kMachine can be passed to the class while the helpers open
    // reg::HKEY_LOCAL_MACHINE: both name the same hive.
    EXPECT_EQ(ValClassesRoot, reg::HKEY_CLASSES_ROOT);
    EXPECT_EQ(ValCurrentUser, reg::HKEY_CURRENT_USER);
    EXPECT_EQ(ValLocalMachine, reg::HKEY_LOCAL_MACHINE);
    EXPECT_EQ(ValUsers, reg::HKEY_USERS);
    EXPECT_EQ(ValPerformanceData, reg::HKEY_PERFORMANCE_DATA);
    EXPECT_EQ(ValCurrentConfig, reg::HKEY_CURRENT_CONFIG);
    EXPECT_EQ(ValDynData, reg::HKEY_DYN_DATA);
    const std::pair<InTypes, reg::DWORD> types[] = {
        {ValNull, reg::REG_NONE},
        {ValString, reg::REG_SZ},
        {ValXString, reg::REG_EXPAND_SZ},
        {ValBinary, reg::REG_BINARY},
        {ValDWord, reg::REG_DWORD},
        {ValLink, reg::REG_LINK},
        {ValMultiString, reg::REG_MULTI_SZ},
        {ValResList, reg::REG_RESOURCE_LIST},
    };
    // Each InTypes value is the registry's own type code, so a cast is all the mapping needs.
    for (const auto& [type, code] : types)
        EXPECT_EQ(static_cast<reg::DWORD>(type), code);

    // Any root handle goes as a plain Long: the current user's hive works the same.
    std::string result;
    EXPECT_EQ(cls().WriteRegistry(ValCurrentUser, "Software\\Qelm", "x", ValString, "cu"), qelm::com::hr::S_OK);
    EXPECT_EQ(cls().ReadRegistry(ValCurrentUser, "Software\\Qelm", "x", &result), qelm::com::hr::S_OK);
    EXPECT_EQ(result, "cu");
    // result still holds "cu" here. The "" expected afterwards shows the unknown root cleared it.
    EXPECT_EQ(cls().ReadRegistry(0x12345, "Software\\Qelm", "x", &result), qelm::com::hr::S_OK);
    EXPECT_EQ(result, "") << "not a root handle";
}

} // namespace
