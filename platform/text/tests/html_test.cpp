/*
 * Tests escapedHtml, decodedHtml and characterReference from tables of cases, each carrying a why
 * string that is printed on failure. Each input is escaped for text, for a quoted attribute and
 * for an unquoted attribute, and the text form must decode back to the input. The decoding cases
 * cover named, decimal and hexadecimal references, the replacement of NUL and of values past
 * U+10FFFF, and forms that stay as written. characterReference must move its position past a
 * reference it reads and leave it alone when it reads none.
 */
#include <text/html.h>

#include <gtest/gtest.h>

#include <string>

namespace qelm::text {
namespace {

// Holds one input and the expected output for each place. Only the quoted form keeps '>', and only
// the unquoted form also writes blanks and line ends as decimal references.
struct HtmlEscapeCase {
    const char* why;
    std::string text;
    std::string asText;
    std::string quoted;
    std::string unquoted;
};

const HtmlEscapeCase kHtmlEscapeCases[] = {
    {"plain text and accents stand", "Concreto ção 10/20", "Concreto ção 10/20", "Concreto ção 10/20",
     "Concreto&#32;ção&#32;10/20"},
    {"the five of markup", "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&#39;f", "a&amp;b&lt;c>d&quot;e&#39;f",
     "a&amp;b&lt;c&gt;d&quot;e&#39;f"},
    {"blanks and line ends end only an unquoted value", "a\tb\nc\fd\re", "a\tb\nc\fd\re", "a\tb\nc\fd\re",
     "a&#9;b&#10;c&#12;d&#13;e"},
    {"a reference already written is escaped again", "&amp;", "&amp;amp;", "&amp;amp;", "&amp;amp;"},
    {"nothing", "", "", "", ""},
};

TEST(EscapedHtml, EscapesWhatEachPlaceWouldRead) {
    for (const HtmlEscapeCase& c : kHtmlEscapeCases) {
        EXPECT_EQ(escapedHtml(c.text), c.asText) << c.why;
        EXPECT_EQ(escapedHtml(c.text, HtmlPlace::QuotedAttribute), c.quoted) << c.why;
        EXPECT_EQ(escapedHtml(c.text, HtmlPlace::UnquotedAttribute), c.unquoted) << c.why;
        // Only the text form is required to decode back to the input.
        EXPECT_EQ(decodedHtml(escapedHtml(c.text)), c.text) << c.why << ": decodes back";
    }
}

struct ReferenceCase {
    const char* why;
    std::string html;
    std::string text;
};

// The names, numbers and unrecognised forms here are all expected to match exactly. '&AMP;' stays
// because names are case-sensitive, and eighteen letters before the semicolon are too many to be
// read as a name.
const ReferenceCase kReferenceCases[] = {
    {"named references of Latin-1", "Funda&ccedil;&atilde;o &Aacute;gua&nbsp;&yuml;", "Fundação Água\u00A0ÿ"},
    {"the five of markup", "&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
    {"dashes, quotes and the rest of a page's punctuation", "&ndash;&mdash;&ldquo;&rdquo;&hellip;&euro;&trade;",
     "–—“”…€™"},
    {"decimal and hexadecimal", "&#231;&#xE7;&#XE7;&#8364;", "ççç€"},
    {"NUL and past U+10FFFF read as U+FFFD", "&#0;&#x110000;", "\uFFFD\uFFFD"},
    {"unknown names, no semicolon, a bare ampersand stay", "&foo; &amp &; a & b &#; &#x;",
     "&foo; &amp &; a & b &#; &#x;"},
    {"a semicolon too far away is no reference", "&aaaaaaaaaaaaaaaaaa;", "&aaaaaaaaaaaaaaaaaa;"},
    {"decoded once", "&amp;amp;", "&amp;"},
    {"case matters in names", "&AMP;&Ccedil;", "&AMP;Ç"},
};

TEST(DecodedHtml, ReadsTheReferencesThePagesUse) {
    for (const ReferenceCase& c : kReferenceCases)
        EXPECT_EQ(decodedHtml(c.html), c.text) << c.why;
}

TEST(CharacterReference, MovesPastTheReferenceOnly) {
    const std::string html = "x&eacute;y&z";
    std::size_t at = 1;
    // "&eacute;" occupies bytes 1 to 8, so at moves to 9. A failed read returns 0 and leaves at
    // where it was.
    EXPECT_EQ(characterReference(html, at), U'é');
    EXPECT_EQ(at, 9u);
    at = 10;
    EXPECT_EQ(characterReference(html, at), 0u) << "no reference at a bare '&'";
    EXPECT_EQ(at, 10u);
    at = 0;
    EXPECT_EQ(characterReference(html, at), 0u) << "no reference where no '&' stands";
    EXPECT_EQ(at, 0u);
}

} // namespace
} // namespace qelm::text
