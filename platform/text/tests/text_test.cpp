/*
 * Tests the UTF-8 reader and writer, the Windows-1252 conversions, the letter-case functions and
 * hexDigitValue. The UTF-8 and Windows-1252 cases are value-parameterized suites over tables. Each
 * UTF-8 case is checked through decoded, characterCount and isWellFormedUtf8, and, when it is well
 * formed, by writing it back with appendUtf8. The letter-case tests cover the ASCII-only and the
 * accent-aware forms, check that bad bytes pass through unchanged, and check that below U+0500
 * lowerCase and upperCase undo each other and never map a character into ASCII.
 */
#include <text/hexdigit.h>
#include <text/lettercase.h>
#include <text/utf8.h>
#include <text/windows1252.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qelm::text {
namespace {

// Reads the whole text through nextCharacter, so each bad byte shows up as one
// kReplacementCharacter, exactly as the tables list it.
std::vector<char32_t> decoded(std::string_view text) {
    std::vector<char32_t> characters;
    for (std::size_t at = 0; at < text.size();)
        characters.push_back(nextCharacter(text, at));
    return characters;
}

constexpr char32_t kBad = kReplacementCharacter;

struct Utf8Case {
    const char* why;
    std::string bytes;
    std::vector<char32_t> characters;
};

// Each byte that starts no well-formed sequence is one U+FFFD, and the
// reading goes on at the next byte.
const Utf8Case kUtf8Cases[] = {
    {"ASCII", "a\r\n", {'a', '\r', '\n'}},
    {"NUL is a character", std::string("a\0b", 3), {'a', 0, 'b'}},
    {"two, three and four bytes", "ç€😀", {0xE7, 0x20AC, 0x1F600}},
    {"the extremes of each length",
     "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
     {0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF}},
    {"a stray continuation byte",
     "a\x80"
     "b",
     {'a', kBad, 'b'}},
    {"a Latin-1 byte", "Jos\xE9!", {'J', 'o', 's', kBad, '!'}},
    {"bytes that never start a sequence", "\xFF\xFE\xF8", {kBad, kBad, kBad}},
    {"an overlong slash, two bytes", "\xC0\xAF", {kBad, kBad}},
    {"an overlong 'A' must not read as a letter", "\xC1\x81", {kBad, kBad}},
    {"an overlong three-byte form", "\xE0\x80\xAF", {kBad, kBad, kBad}},
    {"an overlong four-byte form", "\xF0\x80\x80\xAF", {kBad, kBad, kBad, kBad}},
    {"a surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
    {"past U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
    {"a lead byte past F4", "\xF5\x80\x80\x80", {kBad, kBad, kBad, kBad}},
    {"cut short by the end", "\xE2\x82", {kBad, kBad}},
    {"cut short by an ASCII byte", "\xE2\x82x", {kBad, kBad, 'x'}},
    {"a lead byte where a continuation byte should be", "\xC3\xC3\xA7", {kBad, 0xE7}},
};

class Utf8Reading : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Reading, ReadsEachBadByteAsOneReplacementCharacter) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(decoded(c.bytes), c.characters);
    EXPECT_EQ(characterCount(c.bytes), c.characters.size());
    // A case counts as well formed when its expected characters contain no U+FFFD. A text that
    // really held U+FFFD would therefore be judged ill formed, and none of the table's cases does.
    const bool wellFormed = std::find(c.characters.begin(), c.characters.end(), kBad) == c.characters.end();
    EXPECT_EQ(isWellFormedUtf8(c.bytes), wellFormed);
    if (wellFormed) {
        std::string written;
        for (char32_t character : c.characters)
            appendUtf8(written, character);
        // This round trip holds only because sequenceLength rejects overlong forms. Otherwise C1
        // 81 could read as 'A' and be written back as one byte.
        EXPECT_EQ(written, c.bytes) << "a well-formed text is written back as it was read";
    }
}

INSTANTIATE_TEST_SUITE_P(Text, Utf8Reading, ::testing::ValuesIn(kUtf8Cases));

TEST(Utf8Positions, CountAndCutByCharacters) {
    struct Case {
        std::string text;
        std::size_t count;
        std::size_t offset;
    } cases[] = {
        {"ação", 2, 3},
        {"ação", 4, 6},
        {"ação", 9, 6},
        {"", 1, 0},
        {"\xC0\xAF"
         "a",
         1, 1}, // a bad byte is a character of its own
        {"😀x", 1, 4},
    };
    // Counts past the end stop at the text's size. "ação" is six bytes, so both 4 and 9 characters
    // give 6, and 2 characters give 3.
    for (const Case& c : cases)
        EXPECT_EQ(byteOffset(c.text, c.count), c.offset) << c.text << " " << c.count;
}

TEST(Utf8Writing, NeverWritesAnIllFormedSequence) {
    // These are the two ends of the surrogate range and the first value past U+10FFFF. Each must
    // come out as EF BF BD, the UTF-8 of U+FFFD.
    for (char32_t c : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        std::string out;
        appendUtf8(out, c);
        EXPECT_EQ(out, "\xEF\xBF\xBD") << std::hex << static_cast<unsigned>(c);
    }
}

// Holds the same text in UTF-8 and in code-page bytes, and the text is checked in both directions.
struct Windows1252Case {
    const char* why;
    std::string utf8;
    std::string bytes;
};

const Windows1252Case kWindows1252Cases[] = {
    {"ASCII and Latin-1", "Preços (R$) ÍNDICE\r\n", "Pre\xE7os (R$) \xCDNDICE\r\n"},
    {"the letters and signs at 0x80-0x9F", "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ",
     "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"},
    {"the ends of Latin-1", "\xC2\xA0ÿ", "\xA0\xFF"},
    {"a page's words and signs", "ÍNDICE Não m² – “ok” €", "\xCDNDICE N\xE3o m\xB2 \x96 \x93ok\x94 \x80"},
};

// Each result begins with FE FF. 'é' becomes 00 E9, '😀' becomes the pair D83D DE00, and a bad byte
// becomes the single unit FFFD.
TEST(Utf16BigEndian, WritesTheByteOrderMarkUnitsAndSurrogatePairs) {
    const std::pair<std::string, std::string> cases[] = {
        {"", std::string("\xFE\xFF", 2)},
        {"aé", std::string("\xFE\xFF\x00\x61\x00\xE9", 6)},
        {"€", std::string("\xFE\xFF\x20\xAC", 4)},
        {"😀", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)},
        {"\xFF", std::string("\xFE\xFF\xFF\xFD", 4)}, // not UTF-8: U+FFFD
    };
    for (const auto& [utf8, utf16] : cases)
        EXPECT_EQ(toUtf16BigEndian(utf8), utf16) << utf8;
}

class Windows1252Conversion : public ::testing::TestWithParam<Windows1252Case> {};

TEST_P(Windows1252Conversion, RoundTripsEveryCharacterOfTheCodePage) {
    const Windows1252Case& c = GetParam();
    // toWindows1252 and fromWindows1252 must undo each other, which the table makes possible by
    // holding only characters the code page has.
    EXPECT_EQ(toWindows1252(c.utf8), c.bytes);
    EXPECT_EQ(fromWindows1252(c.bytes), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Text, Windows1252Conversion, ::testing::ValuesIn(kWindows1252Cases));

// Each character outside the code page gives one '?'. A bad UTF-8 byte first reads as U+FFFD,
// which the code page lacks, so every bad byte gives its own '?'. U+0080 to U+009F are not the
// code page's bytes 0x80 to 0x9F either.
TEST(Windows1252, WritesAQuestionMarkForEachCharacterItLacks) {
    const Windows1252Case cases[] = {
        {"outside the code page", "中文😀 ā α я", "??? ? ? ?"},
        {"C1 controls are not the code page's 0x80-0x9F", "\xC2\x80\xC2\x81\xC2\x9F", "???"},
        {"a byte that is not UTF-8",
         "a\xFF"
         "b",
         "a?b"},
        {"an overlong form, byte by byte", "\xC0\xAF", "??"},
        {"a surrogate, byte by byte", "\xED\xA0\x80", "???"},
        {"cut short", "\xE2\x82", "??"},
        {"U+FFFD itself", "\xEF\xBF\xBD", "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toWindows1252(c.utf8), c.bytes) << c.why;
    // appendWindows1252 adds to whatever out already holds rather than replacing it.
    std::string out = "<b>";
    appendWindows1252(out, "Preço");
    EXPECT_EQ(out, "<b>Pre\xE7o");
}

TEST(Windows1252, EveryDefinedByteComesBackAndTheFiveUndefinedReadAsReplacement) {
    for (int value = 0; value < 256; ++value) {
        const std::string byte(1, static_cast<char>(value));
        const std::string utf8 = fromWindows1252(byte);
        // These five bytes are the zeros of the 0x80 to 0x9F table and decode to U+FFFD. Every
        // other byte decodes to one character, which encodes back to the same byte.
        const bool undefined = value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
        EXPECT_TRUE(isWellFormedUtf8(utf8)) << value;
        EXPECT_EQ(characterCount(utf8), 1u) << value;
        if (undefined)
            EXPECT_EQ(utf8, "\xEF\xBF\xBD") << value;
        else
            EXPECT_EQ(toWindows1252(utf8), byte) << value;
    }
}

TEST(LetterCase, AsciiFormsChangeOnlyAsciiLetters) {
    // '@', '[', '`' and '{' sit just beside the two letter ranges and must not change, and neither
    // must the multi-byte 'ç' and 'ã'.
    EXPECT_EQ(asciiLowerCase("SELECT Ação [Z]@`{"), "select ação [z]@`{");
    EXPECT_EQ(asciiUpperCase("select ação [z]@`{"), "SELECT AçãO [Z]@`{");
    EXPECT_EQ(asciiLowerCase('Q'), 'q');
    EXPECT_EQ(asciiUpperCase('\xE7'), '\xE7');
    EXPECT_TRUE(equalsIgnoringAsciiCase("HKEY_Local_Machine", "hkey_local_machine"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("AÇÃO", "ação")) << "accents are not ASCII";
    EXPECT_FALSE(equalsIgnoringAsciiCase("abc", "abcd"));
    EXPECT_TRUE(isAscii("plain text 123"));
    EXPECT_FALSE(isAscii("ação"));
}

TEST(LetterCase, AccentAwareFormsChangeTheLettersOfEachScript) {
    struct Case {
        const char* lower;
        const char* upper;
    } pairs[] = {
        {"tubo de aço, ação", "TUBO DE AÇO, AÇÃO"},
        {"àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ", "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ"},
        {"ÿ œ š ž", "Ÿ Œ Š Ž"},
        {"ā ĺ ň ŋ ŷ ź ž", "Ā Ĺ Ň Ŋ Ŷ Ź Ž"},
        {"αβγ ω", "ΑΒΓ Ω"},
        {"жя ѐџ", "ЖЯ ЀЏ"},
    };
    // Each pair must convert both ways and compare equal while ignoring case. This covers Latin-1,
    // Latin Extended-A, Greek and Cyrillic.
    for (const Case& c : pairs) {
        EXPECT_EQ(lowerCase(std::string_view(c.upper)), c.lower);
        EXPECT_EQ(upperCase(std::string_view(c.lower)), c.upper);
        EXPECT_TRUE(equalsIgnoringCase(c.lower, c.upper)) << c.lower;
    }
    // Without another case here: they stay, and nothing maps onto them.
    for (const char* same : {"ß µ × ÷ ı İ ĸ ŉ ſ ς ƒ 中 😀", "0-9 !@#"}) {
        EXPECT_EQ(lowerCase(std::string_view(same)), same);
        EXPECT_EQ(upperCase(std::string_view(same)), same);
    }
    // 'ÿ' rises to 'Ÿ', U+0178, outside Latin-1, while 'ß' and 'µ' stay as they are.
    EXPECT_EQ(upperCase(std::string_view("tubo de aço, ação, ÿ œ ß µ")), "TUBO DE AÇO, AÇÃO, Ÿ Œ ß µ");
    EXPECT_FALSE(equalsIgnoringCase("ação", "acao")) << "folding keeps the accents";
    EXPECT_FALSE(equalsIgnoringCase("ab", "abc"));
}

TEST(LetterCase, BadBytesStayAsTheyWere) {
    const std::string bad = "A\xC9\xC0\xAF"
                            "b\xE2\x82";
    // Only the ASCII letters change. C9, C0 AF and the cut E2 82 are copied byte for byte, and C9
    // is not read as a Latin-1 'É'.
    EXPECT_EQ(lowerCase(std::string_view(bad)), "a\xC9\xC0\xAF"
                                                "b\xE2\x82");
    EXPECT_EQ(upperCase(std::string_view(bad)), "A\xC9\xC0\xAF"
                                                "B\xE2\x82");
    EXPECT_FALSE(equalsIgnoringCase("\xC9", "\xE9")) << "a bad byte is no Latin-1 letter";
    EXPECT_FALSE(equalsIgnoringCase("\xC9", "\xCA")) << "two bad bytes stay different";
}

TEST(LetterCase, TheTwoCasesAreInversesAndNeverReachIntoAscii) {
    // For every code point below U+0500, lowerCase must return its own result unchanged, and
    // lowering the upper form must give the same lower form. From 0x80 on, neither result may fall
    // into ASCII.
    for (char32_t c = 0; c < 0x500; ++c) {
        const char32_t lower = lowerCase(c);
        const char32_t upper = upperCase(c);
        EXPECT_EQ(lowerCase(lower), lower) << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(lowerCase(upper), lower) << std::hex << static_cast<unsigned>(c);
        if (lower != c) {
            // Only a character that actually had a lower form must be restored by upperCase.
            // Characters without a case pair skip this check.
            EXPECT_EQ(upperCase(lower), c) << std::hex << static_cast<unsigned>(c);
        }
        if (c >= 0x80) {
            EXPECT_GE(lower, 0x80u) << std::hex << static_cast<unsigned>(c);
            EXPECT_GE(upper, 0x80u) << std::hex << static_cast<unsigned>(c);
        }
    }
}

// Every byte: the sixteen digits of either case have their value, and nothing
// else is a digit (the neighbours of each range included).
TEST(HexDigit, OnlyTheSixteenDigitsOfEitherCaseHaveAValue) {
    const std::string digits = "0123456789abcdef";
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const std::size_t lower = digits.find(static_cast<char>(asciiLowerCase(c)));
        // Upper-case digits are folded through asciiLowerCase, so 'C' expects 12 just like 'c'.
        // Every other byte expects -1.
        const int expected = byte != 0 && lower != std::string::npos ? static_cast<int>(lower) : -1;
        EXPECT_EQ(hexDigitValue(c), expected) << "byte " << byte;
    }
    // Compiling this static_assert shows that hexDigitValue can be used in constant expressions.
    static_assert(hexDigitValue('F') == 15 && hexDigitValue('g') == -1, "usable in constant expressions");
}

} // namespace
} // namespace qelm::text
