// A registry value read as text: texts without their NUL, numbers as their
// first three decimal digits, and the empty text for whatever cannot be read.

#include <routines/registryread.h>

#include <registry/key.h>
#include <testsupport/temproot.h>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

using namespace qelm::registry;
using qelm::routines::decodeRegistryData;
using qelm::routines::readRegistryText;

// Checks readRegistryText against values written through Key, each under the same section, and
// decodeRegistryData directly on hand-made buffers, covering how texts, numbers and unreadable
// values come out.
constexpr const char* kSection = "Software\\Qelm\\Routines";

// One read: the value to store, and the section and name to read back, which may differ from where
// the value was stored.
struct ReadCase {
    const char* label;
    Value stored; // under kSection
    std::string section;
    std::string name;
    std::string expected;
};

// Test names and failures show the case by its label.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.label;
}

// Sizes count the NUL: 2047 x's plus it fill the 2048-byte buffer exactly, and one more does not
// fit, so that read is empty. A number's digits are cut to three: 1234 prints "1234", size 4 keeps
// "123"; 0xFFFFFFFF prints "4294967295", kept as "429".
const ReadCase kReadCases[] = {
    {"text", Value::text("Path", "/opt/reader"), kSection, "Path", "/opt/reader"},
    {"default value", Value::text("", "default"), kSection, "", "default"},
    {"names without regard to case", Value::text("Path", "/opt/reader"), "software\\qelm\\ROUTINES", "path",
     "/opt/reader"},
    {"section with a trailing separator", Value::text("Server", "dbhost:5432"), "Software\\Qelm\\Routines\\", "Server",
     "dbhost:5432"},
    {"empty text", Value::text("Empty", ""), kSection, "Empty", ""},
    {"text cut at its size, not at a NUL", Value::bytes("Raw", {'a', 0, 'b', 0}, REG_SZ), kSection, "Raw",
     std::string("a\0b", 3)},
    {"longest text that fits", Value::text("Long", std::string(2047, 'x')), kSection, "Long", std::string(2047, 'x')},
    {"text longer than the buffer", Value::text("Long", std::string(2048, 'x')), kSection, "Long", ""},
    {"number 5", Value::dword("Number", 5), kSection, "Number", "005"},
    {"number 0", Value::dword("Number", 0), kSection, "Number", "000"},
    {"number 1234", Value::dword("Number", 1234), kSection, "Number", "123"},
    {"number 65536", Value::dword("Number", 65536), kSection, "Number", "655"},
    {"largest number", Value::dword("Number", 0xFFFFFFFFu), kSection, "Number", "429"},
    {"value without data", Value::bytes("Nothing", {}), kSection, "Nothing", ""},
    {"missing value", Value::text("Path", "/opt/reader"), kSection, "Missing", ""},
    {"missing key", Value::text("Path", "/opt/reader"), "Software\\Qelm\\Nowhere", "Path", ""},
};

class RegistryReadTest : public qelm::testing::TempRoot, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RegistryReadTest, ReadsTheValueAsText) {
    const ReadCase& c = GetParam();
    // The case's value always goes under kSection; the missing-key and missing-value cases then
    // read from elsewhere.
    ASSERT_EQ(Key::create(HKEY_LOCAL_MACHINE, kSection).write(c.stored), ERROR_SUCCESS) << c.label;
    EXPECT_EQ(readRegistryText(HKEY_LOCAL_MACHINE, c.section, c.name), c.expected) << c.label;
}

// Names come from the label's letters and digits only, so "number 65536" runs as number65536.
INSTANTIATE_TEST_SUITE_P(Values, RegistryReadTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                             std::string name;
                             for (const char* c = info.param.label; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

TEST(RegistryDecodeTest, SizeZeroGivesNothingAndTheBufferIsCutAtSizeLessOne) {
    const std::string blanks(qelm::routines::kRegistryBuffer, ' ');
    // Size 0 gives nothing whatever the type, even when a number is in the buffer.
    EXPECT_EQ(decodeRegistryData(REG_SZ, blanks, 0), std::nullopt);
    EXPECT_EQ(decodeRegistryData(REG_DWORD, std::string("\x07\0\0\0", 4) + blanks, 0), std::nullopt);
    EXPECT_EQ(decodeRegistryData(REG_SZ, "abc" + blanks, 3), "ab");
    // REG_BINARY is not converted, so a size of 6 keeps the three letters and two of the blanks.
    EXPECT_EQ(decodeRegistryData(REG_BINARY, "abc" + blanks, 6), "abc  ") << "the buffer's blanks behind the data";
    // Bytes 07 00 00 00 read as 7, padded to "007"; a size of 4 keeps all three digits.
    EXPECT_EQ(decodeRegistryData(REG_DWORD, std::string("\x07\0\0\0", 4) + blanks, 4), "007");
}

} // namespace
