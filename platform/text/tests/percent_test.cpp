/*
 * Tests percentEncoded and percentDecoded from tables of cases. Each encode case is encoded under
 * both keep rules, and both results must decode back to the original bytes with the default rule.
 * Each decode case is read once with the default rule and once with a form's rule that keeps
 * broken escapes and reads '+' as a blank, and either result may be nullopt.
 */
#include <text/percent.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qelm::text {
namespace {

struct PercentEncodeCase {
    const char* why;
    std::string bytes;
    std::string path;      // PercentKeeps::UnreservedAndSlash
    std::string component; // PercentKeeps::Unreserved
};

// '/' is the only byte on which the two columns differ: the path keeps it and the component writes
// %2F.
const PercentEncodeCase kPercentEncodeCases[] = {
    {"unreserved characters stand", "aZ09-._~", "aZ09-._~", "aZ09-._~"},
    {"a slash stands only in a path", "/arvore/01/et.pdf", "/arvore/01/et.pdf", "%2Farvore%2F01%2Fet.pdf"},
    {"blank, hash, query, percent and plus", "a b#c?d%e+f", "a%20b%23c%3Fd%25e%2Bf", "a%20b%23c%3Fd%25e%2Bf"},
    {"each byte of an accented letter, upper-case digits", "ção", "%C3%A7%C3%A3o", "%C3%A7%C3%A3o"},
    {"NUL and a byte that is not UTF-8", std::string("\0\xFF", 2), "%00%FF", "%00%FF"},
    {"nothing", "", "", ""},
};

TEST(PercentEncoded, KeepsUnreservedBytesAndSlashOnlyInPaths) {
    for (const PercentEncodeCase& c : kPercentEncodeCases) {
        EXPECT_EQ(percentEncoded(c.bytes, PercentKeeps::UnreservedAndSlash), c.path) << c.why;
        EXPECT_EQ(percentEncoded(c.bytes, PercentKeeps::Unreserved), c.component) << c.why;
        EXPECT_EQ(percentDecoded(c.path), c.bytes) << c.why << ": a path decodes back";
        EXPECT_EQ(percentDecoded(c.component), c.bytes) << c.why << ": a component decodes back";
    }
}

struct PercentDecodeCase {
    const char* why;
    std::string text;
    std::optional<std::string> strict;  // the default rule
    std::optional<std::string> lenient; // a form's rule: broken escapes kept, "+" a blank
};

// With the strict rule, any broken escape gives nullopt. With the lenient rule, "%%41" keeps the
// first '%' (its next byte is no hex digit) and then reads "%41" as 'A', giving "%A".
const PercentDecodeCase kPercentDecodeCases[] = {
    {"escapes of either case", "a%20b%2fc%e7%C3%A7", std::string("a b/c\xE7\xC3\xA7"),
     std::string("a b/c\xE7\xC3\xA7")},
    {"a plus sign", "a+b", std::string("a+b"), std::string("a b")},
    {"a dot written escaped", "%2e%2E", std::string(".."), std::string("..")},
    {"a NUL is the caller's to judge", "a%00b", std::string("a\0b", 3), std::string("a\0b", 3)},
    {"a percent sign at the end", "100%", std::nullopt, std::string("100%")},
    {"one digit at the end", "a%4", std::nullopt, std::string("a%4")},
    {"a digit that is not hexadecimal", "%x1b", std::nullopt, std::string("%x1b")},
    {"an escape of an escape is decoded once", "%2541", std::string("%41"), std::string("%41")},
    {"escapes after a broken one", "%%41", std::nullopt, std::string("%A")},
};

TEST(PercentDecoded, RefusesOrKeepsBrokenEscapesAsTheRuleSays) {
    const PercentDecoding form{.plusIsBlank = true, .keepBrokenEscapes = true};
    for (const PercentDecodeCase& c : kPercentDecodeCases) {
        // Calling without a rule must refuse "100%" and keep "a+b", so the default rule neither
        // keeps broken escapes nor reads '+' as a blank.
        EXPECT_EQ(percentDecoded(c.text), c.strict) << c.why;
        EXPECT_EQ(percentDecoded(c.text, form), c.lenient) << c.why;
    }
}

} // namespace
} // namespace qelm::text
