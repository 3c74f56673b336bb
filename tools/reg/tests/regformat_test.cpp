/*
 * Tests the registry tool's text forms of value data and its export file format. The data tests
 * give parseData a type, some text and a multi-string separator, then compare the bytes it
 * returns. They also check that refused text leaves an error naming the type, and that displayData
 * prints values the way a query shows them. The export tests build a set of awkward keys, write
 * them with writeExport, read them back with readExport and compare them field by field, then look
 * for exact lines in the written text. Broken and hand-written files check the ExportError line
 * and message, and displayName's escaping of value names.
 */
#include "datatext.h"
#include "exportfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qelm::registry;
using namespace qelm::regtool;

namespace {

// Copies a string's characters into a byte vector, so expected data can hold inner NULs when the
// std::string is built with an explicit length.
std::vector<BYTE> bytes(std::string_view text) {
    return std::vector<BYTE>(text.begin(), text.end());
}

// Each case gives the bytes stored for the value. Strings end in one NUL, and each multi-string
// part ends in a NUL with one more NUL closing the list. Numbers are little-endian except
// REG_DWORD_BIG_ENDIAN. Binary, REG_NONE and type 12 take two hex digits per byte. Empty text
// gives one NUL for both string kinds, four zero bytes for a dword and no bytes for binary; "-1"
// is stored as all ones.
TEST(RegToolData, ParsesDataAfterD) {
    struct Case {
        DWORD type;
        const char* text;
        std::vector<BYTE> expected;
    };
    const Case cases[] = {
        {REG_SZ, "abc", {'a', 'b', 'c', 0}},
        {REG_SZ, "", {0}},
        {REG_EXPAND_SZ, "%HOME%", bytes(std::string("%HOME%\0", 7))},
        {REG_MULTI_SZ, "a\\0bc", {'a', 0, 'b', 'c', 0, 0}},
        {REG_MULTI_SZ, "", {0}},
        {REG_DWORD, "26", {26, 0, 0, 0}},
        {REG_DWORD, "0x1A", {26, 0, 0, 0}},
        {REG_DWORD, "4294967295", {255, 255, 255, 255}},
        {REG_DWORD, "-1", {255, 255, 255, 255}},
        {REG_DWORD, "", {0, 0, 0, 0}},
        {REG_DWORD_BIG_ENDIAN, "0x01020304", {1, 2, 3, 4}},
        {REG_QWORD, "0x0102030405060708", {8, 7, 6, 5, 4, 3, 2, 1}},
        {REG_BINARY, "00ff10", {0, 255, 16}},
        {REG_BINARY, "", {}},
        {REG_NONE, "0A", {10}},
        {12, "beef", {0xBE, 0xEF}},
    };
    for (const Case& c : cases) {
        std::string error;
        // The text "a\\0bc" holds a literal backslash-zero, which the separator "\\0" splits into
        // "a" and "bc", giving a,0,b,c,0,0.
        EXPECT_EQ(parseData(c.type, c.text, "\\0", error), c.expected) << typeName(c.type) << " " << c.text;
    }
    std::string error;
    // The separator can be any text: with ";" the input a;b yields parts a and b.
    EXPECT_EQ(parseData(REG_MULTI_SZ, "a;b", ";", error), bytes(std::string("a\0b\0\0", 5))) << "own separator";
}

// A refused value must test false and leave an error containing typeName's spelling of the type.
// The dword bounds are 4294967295 at the top and -2147483648 at the bottom, and each bad case sits
// one step past an end. REG_NONE takes bare hex, so a 0x prefix is refused.
TEST(RegToolData, RefusesDataThatDoesNotFitTheType) {
    struct Case {
        DWORD type;
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {REG_DWORD, "12z", "not a number"},
        {REG_DWORD, "4294967296", "wider than 32 bits"},
        {REG_DWORD, "0x100000000", "wider than 32 bits"},
        {REG_DWORD, "-2147483649", "below the signed minimum"},
        {REG_DWORD, "0x", "no digits"},
        {REG_QWORD, "1.5", "not a whole number"},
        {REG_BINARY, "abc", "odd number of digits"},
        {REG_BINARY, "zz", "not hexadecimal"},
        {REG_NONE, "0x01", "hex digits only"},
    };
    for (const Case& c : cases) {
        std::string error;
        // Empty REG_BINARY text succeeds with no bytes, so a refusal must differ from empty data
        // by testing false.
        EXPECT_FALSE(parseData(c.type, c.text, "\\0", error)) << c.text << ": " << c.why;
        EXPECT_NE(error.find(typeName(c.type)), std::string::npos) << error;
    }
}

// Strings print as is and multi-strings are joined with \0. Dword and qword values print as 0x
// with unpadded lower-case hex. Other data prints as upper-case hex pairs, and so does number data
// whose length is wrong, like three bytes under REG_DWORD_BIG_ENDIAN.
TEST(RegToolData, DisplaysDataAsQueryPrintsIt) {
    EXPECT_EQ(displayData(Value::text("", "abc")), "abc");
    EXPECT_EQ(displayData(Value::multiText("", {"a", "b", "c"})), "a\\0b\\0c");
    EXPECT_EQ(displayData(Value::dword("", 26)), "0x1a");
    EXPECT_EQ(displayData(Value::qword("", 0x100000000ull)), "0x100000000");
    EXPECT_EQ(displayData(Value::bytes("", {1, 2, 3}, REG_DWORD_BIG_ENDIAN)), "010203") << "three bytes are no number";
    EXPECT_EQ(displayData(Value::bytes("", {0, 0xAB}, REG_BINARY)), "00AB");
    EXPECT_EQ(displayData(Value::bytes("", {}, REG_NONE)), "");
}

// Takes an explicit size so literals with inner NULs keep every byte up to size; raw("abc", 3)
// leaves off the literal's closing NUL.
std::vector<BYTE> raw(const char* text, std::size_t size) {
    return std::vector<BYTE>(text, text + size);
}

// Keys and values whose names and bytes are awkward to write as text: every one must come back exactly.
std::vector<ExportedKey> awkwardKeys() {
    // The base path is fixed text that parses, so its result is dereferenced directly.
    const KeyPath base = *parseKeyPath("HKLM\\SOFTWARE\\Test");
    // The key name holds ], a percent sign, a tab, a control byte and non-ASCII bytes. The written
    // key line turns %, tab and the control byte into %XX escapes but leaves ] and the non-ASCII
    // bytes as they are.
    ExportedKey odd{base.child("Odd]Name %41 with\tcontrol\x01 and \xC3\xA7"), {}};
    // Values made with bytes hold data that breaks its type's usual shape: a REG_SZ without a NUL,
    // a two-byte dword, a multi-string with an empty part. Each must still round-trip byte for
    // byte, and "@" as a name must stay apart from the unnamed default.
    odd.values = {
        Value::text("", "default"),
        Value::text("quote\" back\\slash = @ \n newline", "line one\nline \"two\"\r\n\ttab"),
        Value::text("@", "not the default"),
        Value::text("Aviso ao Usu\xC3\xA1rio", "Sr. usu\xC3\xA1rio, a\xC3\xA7\xC3\xA3o"),
        Value::bytes("stray \xE9 byte", raw("latin \xE9\0", 8), REG_SZ),
        Value::bytes("no NUL", raw("abc", 3), REG_SZ),
        Value::bytes("inner NUL", raw("a\0b\0", 4), REG_EXPAND_SZ),
        Value::text("expand", "%HOME%\\x", REG_EXPAND_SZ),
        Value::multiText("multi", {"a", "b,c", "\"q\""}),
        Value::multiText("empty multi", {}),
        Value::bytes("odd multi", raw("a\0\0b\0\0", 6), REG_MULTI_SZ),
        Value::dword("dword", 0xDEADBEEF),
        Value::bytes("short dword", raw("\x01\x02", 2), REG_DWORD),
        Value::bytes("big endian", raw("\x01\x02\x03\x04", 4), REG_DWORD_BIG_ENDIAN),
        Value::qword("qword", 0x0123456789ABCDEFull),
        Value::bytes("binary", raw("\0\xFF\n\r\"\\", 6), REG_BINARY),
        Value::bytes("none", {}, REG_NONE),
        Value::bytes("link", raw("x", 1), REG_LINK),
        Value::bytes("resources", raw("\x01\0\0\0", 4), REG_RESOURCE_LIST),
        Value::bytes("unnamed type", raw("\x07", 1), 0x12345678),
    };
    // The keys come in this order: the base with no values, the odd key with twenty values, and a
    // key under another root with one default value. The line-count check below indexes them by
    // that order.
    return {{base, {}}, odd, {*parseKeyPath("HKCR\\.ext"), {Value::text("", "x")}}};
}

// Compares in order, so readExport must keep the written order of keys and values; ASSERT on the
// sizes stops before either vector is indexed past its end.
void expectSameKeys(const std::vector<ExportedKey>& read, const std::vector<ExportedKey>& written) {
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t k = 0; k < read.size(); ++k) {
        EXPECT_EQ(read[k].path.root, written[k].path.root);
        EXPECT_EQ(read[k].path.subKey, written[k].path.subKey);
        ASSERT_EQ(read[k].values.size(), written[k].values.size());
        for (std::size_t v = 0; v < read[k].values.size(); ++v)
            EXPECT_EQ(read[k].values[v], written[k].values[v]) << written[k].values[v].name;
    }
}

TEST(RegToolExport, EveryNameAndByteComesBack) {
    const std::vector<ExportedKey> keys = awkwardKeys();
    const std::string text = writeExport(keys);
    const auto read = readExport(text);
    // On failure the error's line and message are printed with the whole written text, since
    // readExport reports a fault only through the variant.
    ASSERT_TRUE(std::holds_alternative<std::vector<ExportedKey>>(read))
        << std::get<ExportError>(read).line << ": " << std::get<ExportError>(read).message << "\n"
        << text;
    expectSameKeys(std::get<std::vector<ExportedKey>>(read), keys);
    // One line per key and per value: nothing written may break a line.
    std::size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    // The formula counts one header line, two per key and one per value of keys 1 and 2, since key
    // 0 has none. That is 1 + 2*3 + 20 + 1 = 28 newlines, so any stray newline inside a name or
    // value changes the count.
    EXPECT_EQ(lines, 1 + 2 * keys.size() + keys[1].values.size() + keys[2].values.size());
}

// Names and strings are quoted with backslash escapes, and a byte that is not valid text shows as
// \xE9. Data that does not fit its type (no NUL, a short dword, REG_NONE) is written as hex:.
// Dword, big-endian and qword values are written as 0x with lower-case hex padded to full width,
// and a type with no name as its decimal number. The unnamed default is a bare @, while a value
// really named @ is quoted.
TEST(RegToolExport, WritesReadableLinesWhereTheBytesAllow) {
    const std::string text = writeExport(awkwardKeys());
    for (const char* line : {
             "QELM REGISTRY EXPORT 1\n",
             "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n",
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Odd]Name %2541 with%09control%01 and \xC3\xA7]\n",
             "\n@=REG_SZ:\"default\"\n",
             "\"@\"=REG_SZ:\"not the default\"\n",
             "\"quote\\\" back\\\\slash = @ \\n newline\"=REG_SZ:\"line one\\nline \\\"two\\\"\\r\\n\\ttab\"\n",
             "\"Aviso ao Usu\xC3\xA1rio\"=REG_SZ:\"Sr. usu\xC3\xA1rio, a\xC3\xA7\xC3\xA3o\"\n",
             "\"stray \\xE9 byte\"=REG_SZ:\"latin \\xE9\"\n",
             "\"no NUL\"=REG_SZ:hex:616263\n",
             "\"multi\"=REG_MULTI_SZ:\"a\",\"b,c\",\"\\\"q\\\"\"\n",
             "\"empty multi\"=REG_MULTI_SZ:\n",
             "\"dword\"=REG_DWORD:0xdeadbeef\n",
             "\"short dword\"=REG_DWORD:hex:0102\n",
             "\"big endian\"=REG_DWORD_BIG_ENDIAN:0x01020304\n",
             "\"qword\"=REG_QWORD:0x0123456789abcdef\n",
             "\"none\"=REG_NONE:hex:\n",
             "\"unnamed type\"=305419896:hex:07\n",
             "[HKEY_CLASSES_ROOT\\.ext]\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << text;
}

// A leading ; comment and blank lines before the header are accepted, along with CRLF line ends
// and a lower-case short root. Doubled and trailing backslashes in the path are also accepted, as
// are lower-case type names and decimal numbers. The path comes back in its long, normalized form.
TEST(RegToolExport, ReadsHandWrittenFiles) {
    const auto read = readExport("; made by hand\r\n\r\nQELM REGISTRY EXPORT 1\r\n[hklm\\\\A\\B\\]\r\n"
                                 "\"n\"=reg_dword:12\r\n\"h\"=REG_QWORD:0x10\r\n");
    ASSERT_TRUE(std::holds_alternative<std::vector<ExportedKey>>(read)) << std::get<ExportError>(read).message;
    const auto& keys = std::get<std::vector<ExportedKey>>(read);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].path.text(), "HKEY_LOCAL_MACHINE\\A\\B");
    ASSERT_EQ(keys[0].values.size(), 2u);
    EXPECT_EQ(keys[0].values[0], Value::dword("n", 12));
    EXPECT_EQ(keys[0].values[1], Value::qword("h", 16));
}

// "[HKLM\k1\...\k<levels>]": a key line the given number of levels deep.
std::string deepKeyLine(std::size_t levels) {
    std::string line = "[HKLM";
    for (std::size_t i = 1; i <= levels; ++i)
        line += "\\k" + std::to_string(i);
    return line + "]\n";
}

// kMaxKeyDepth levels below the root is the deepest key accepted; the fault test below refuses one
// level more.
TEST(RegToolExport, ReadsKeysDownToTheDepthLimit) {
    const auto read = readExport("QELM REGISTRY EXPORT 1\n" + deepKeyLine(kMaxKeyDepth));
    ASSERT_TRUE(std::holds_alternative<std::vector<ExportedKey>>(read)) << std::get<ExportError>(read).message;
    EXPECT_EQ(splitKeyPath(std::get<std::vector<ExportedKey>>(read)[0].path.subKey).size(), kMaxKeyDepth);
}

// Each case gives the line where reading must stop, with the message optionally required to
// contain a given part. The deep-key cases expect the message to give the level count, 513 for one
// past the limit.
TEST(RegToolExport, ReportsTheLineOfAFault) {
    struct Case {
        std::string text;
        int line;
        const char* why;
        const char* says = nullptr; // a part of the message, where it matters
    };
    const std::string header = "QELM REGISTRY EXPORT 1\n";
    const Case cases[] = {
        {"", 0, "an empty file has no header"},
        {"[HKLM\\A]\n", 1, "no header"},
        {"QELM REGISTRY EXPORT 2\n", 1, "another version"},
        {"\"v\"=REG_SZ:\"x\"\n", 2, "a value before any key"},
        {"[HKXX\\A]\n", 2, "no root"},
        {"[HKLM\\A\n", 2, "no closing bracket"},
        {"[HKLM\\A%4]\n", 2, "a short percent escape"},
        {"[HKLM\\A]\nv=REG_SZ:\"x\"\n", 3, "an unquoted name"},
        {"[HKLM\\A]\n\"v\"REG_SZ:\"x\"\n", 3, "no ="},
        {"[HKLM\\A]\n\"v\"=REG_TEXT:\"x\"\n", 3, "an unknown type"},
        {"[HKLM\\A]\n\"v\"=REG_SZ:\"x\n", 3, "an unclosed quote"},
        {"[HKLM\\A]\n\"v\"=REG_SZ:\"x\\q\"\n", 3, "an unknown escape"},
        {"[HKLM\\A]\n\"v\"=REG_SZ:\"\\x4\"\n", 3, "a short byte escape"},
        {"[HKLM\\A]\n\"v\"=REG_SZ:\"x\" junk\n", 3, "text after the data"},
        {"[HKLM\\A]\n\"v\"=REG_BINARY:0102\n", 3, "binary without hex:"},
        {"[HKLM\\A]\n\"v\"=REG_BINARY:hex:012\n", 3, "an odd number of digits"},
        {"[HKLM\\A]\n\"v\"=REG_DWORD:0x1FFFFFFFF\n", 3, "a dword too wide"},
        {"[HKLM\\A]\n\"v\"=REG_MULTI_SZ:\"a\" \"b\"\n", 3, "parts without a comma"},
        // Names and paths the registry cannot hold as written.
        {"[HKLM\\A]\n" + deepKeyLine(kMaxKeyDepth + 1), 3, "a key one level too deep", "513 levels deep"},
        {deepKeyLine(100000), 2, "a key 100,000 levels deep", "100000 levels deep"},
        {"[HKLM\\A%00B]\n", 2, "a NUL in a key name: the key would be A", "NUL"},
        {"[HKLM\\A%5CB]\n", 2, "a backslash in a key name: two keys A and B", "%5C"},
        {"[HKLM\\A%5cB]\n", 2, "the same in lower case", "%5C"},
        {"[HKLM\\A]\n\"ok\"=REG_SZ:\"1\"\n\"a\\x00b\"=REG_SZ:\"2\"\n", 4, "a NUL in a value name: it would be a",
         "NUL"},
    };
    for (const Case& c : cases) {
        const std::string text = c.line <= 1 ? c.text : header + c.text;
        const auto read = readExport(text);
        ASSERT_TRUE(std::holds_alternative<ExportError>(read)) << c.why;
        EXPECT_EQ(std::get<ExportError>(read).line, c.line) << c.why;
        const std::string& message = std::get<ExportError>(read).message;
        EXPECT_FALSE(message.empty()) << c.why;
        // The backslash cases expect the escape quoted as %5C, even when the file wrote %5c.
        if (c.says) {
            EXPECT_NE(message.find(c.says), std::string::npos) << c.why << ": " << message;
        }
    }
}

// displayName writes newline, carriage return and tab as \n, \r and \t, and other control bytes
// and 0x7F as \x with upper-case hex. Backslashes, quotes, percent signs and bytes of 0x80 and
// above are shown unchanged.
TEST(RegToolData, ValueNamesNeverBreakAQueryLine) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"plain name", "plain name"},
        {"two\nlines", "two\\nlines"},
        {"carriage\rreturn", "carriage\\rreturn"},
        {"tab\there", "tab\\there"},
        {"bell\x07 and \x1F and \x7F", "bell\\x07 and \\x1F and \\x7F"},
        {"back\\slash \"quoted\" %41", "back\\slash \"quoted\" %41"},
        {"Usu\xC3\xA1rio", "Usu\xC3\xA1rio"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayName(c.name), c.shown) << c.shown;
}

} // namespace
