/*
 * Turns an HTML page into plain text for the index. The bytes are first decoded by decodeText, and
 * one pass then drops comments and tags, skips the content of script and style elements, puts each
 * known character reference's character in its place and copies the rest. A blank stands where a
 * tag or comment broke the text, except at inline tags, so words split by markup stay whole. Runs
 * of blanks are not collapsed here.
 */
#include "plaintext.h"

#include <text/lettercase.h>
#include <text/utf8.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace qelm::fulltext {

namespace {

// The named references of Latin-1, U+00A0 to U+00FF in order, as HTML names them.
constexpr std::array<std::string_view, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

struct NamedCharacter {
    std::string_view name;
    char32_t character;
};

// Named references outside Latin-1, searched only after kLatin1Names. Every lookup is exact and
// case-sensitive, so "AMP" is not known.
constexpr std::array<NamedCharacter, 17> kOtherNames = {{
    {"amp", U'&'},
    {"lt", U'<'},
    {"gt", U'>'},
    {"quot", U'"'},
    {"apos", U'\''},
    {"ndash", U'\u2013'},
    {"mdash", U'\u2014'},
    {"lsquo", U'\u2018'},
    {"rsquo", U'\u2019'},
    {"sbquo", U'\u201A'},
    {"ldquo", U'\u201C'},
    {"rdquo", U'\u201D'},
    {"bdquo", U'\u201E'},
    {"bull", U'\u2022'},
    {"hellip", U'\u2026'},
    {"euro", U'\u20AC'},
    {"trade", U'\u2122'},
}};

// Tags that stay inside a line: "con<b>cre</b>to" is one word.
constexpr std::array<std::string_view, 14> kInlineTags = {"a",    "abbr",   "b",   "em",  "font", "i",    "small",
                                                          "span", "strong", "sub", "sup", "u",    "code", "mark"};

// Finds the name by a linear search. A Latin-1 name's character is 0xA0 plus its index: "eacute"
// at index 73 gives U+00E9. A return of 0 means unknown, and the caller then copies the '&' as
// text.
char32_t namedCharacter(std::string_view name) {
    for (std::size_t i = 0; i < kLatin1Names.size(); ++i)
        if (kLatin1Names[i] == name)
            return static_cast<char32_t>(0xA0 + i);
    for (const NamedCharacter& named : kOtherNames)
        if (named.name == name)
            return named.character;
    return 0;
}

// Reads decimal digits, or hex digits after 'x' or 'X', and the whole rest must be digits: "x41"
// gives 'A'. An empty body, a stray character or a value past 32 bits gives 0 (no reference),
// while 0 itself and values above U+10FFFF give U+FFFD.
char32_t numericCharacter(std::string_view digits) {
    int base = 10;
    if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
        base = 16;
        digits.remove_prefix(1);
    }
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return 0;
    return value == 0 || value > 0x10FFFF ? text::kReplacementCharacter : static_cast<char32_t>(value);
}

// The longest reference body the tables hold ("#x10FFFF", "hellip") and then some.
constexpr std::size_t kLongestReference = 12;

// The character of the reference at text[at] ("&...;"), moving past it; 0 (and no move)
// when none is there, so the "&" stays as it is. The ';' is looked for only as far as a
// reference can reach: a page full of '&' without one is read in linear time.
char32_t reference(std::string_view text, std::size_t& at) {
    // The ';' must lie within 12 bytes after the '&', so a body holds at most 11 bytes. In
    // "&hellip;" the ';' is 7 bytes after the '&'.
    const std::size_t end = text.substr(0, at + kLongestReference + 1).find(';', at);
    if (end == std::string_view::npos)
        return 0;
    std::string_view body = text.substr(at + 1, end - at - 1);
    char32_t c = !body.empty() && body[0] == '#' ? numericCharacter(body.substr(1)) : namedCharacter(body);
    // Only a known reference moves at. An unknown one such as "&foo;" is left for the caller,
    // which copies its '&' and goes on.
    if (c != 0)
        at = end + 1;
    return c;
}

// Takes the alphanumeric run after '<' and an optional '/', in lower case: "/B class" gives "b".
// "!DOCTYPE" gives "", which is not an inline tag and so leaves a blank.
std::string tagName(std::string_view tag) {
    std::size_t start = tag.starts_with('/') ? 1 : 0;
    std::size_t end = start;
    while (end < tag.size() && std::isalnum(static_cast<unsigned char>(tag[end])))
        ++end;
    return text::asciiLowerCase(tag.substr(start, end - start));
}

// Where the element whose content is not text (script, style) ends: after its closing tag.
std::size_t skipRawContent(std::string_view lowered, std::size_t from, const std::string& name) {
    // The search runs in the lowered copy so that "</SCRIPT" is found as well, and the offset it
    // returns is used in page. With no closing tag, the rest of the page is skipped.
    std::size_t close = lowered.find("</" + name, from);
    if (close == std::string_view::npos)
        return lowered.size();
    std::size_t end = lowered.find('>', close);
    return end == std::string_view::npos ? lowered.size() : end + 1;
}

} // namespace

std::string htmlText(std::string_view bytes) {
    const std::string page = decodeText(bytes);
    const std::string lowered = text::asciiLowerCase(page);
    std::string result;
    result.reserve(page.size());
    std::size_t at = 0;
    while (at < page.size()) {
        char c = page[at];
        // A comment runs to the next "-->", or to the end when it is not closed, and becomes one
        // blank.
        if (c == '<' && page.compare(at, 4, "<!--") == 0) {
            std::size_t end = page.find("-->", at + 4);
            at = end == std::string::npos ? page.size() : end + 3;
            result += ' ';
        } else if (c == '<' && at + 1 < page.size() &&
                   (std::isalpha(static_cast<unsigned char>(page[at + 1])) || page[at + 1] == '/' ||
                    page[at + 1] == '!' || page[at + 1] == '?')) {
            // Only '<' followed by a letter, '/', '!' or '?' starts a tag; any other '<', as in "a
            // < b", is copied as text. The tag ends at the next '>', or at the end of the page.
            std::size_t end = page.find('>', at);
            end = end == std::string::npos ? page.size() : end + 1;
            std::string name = tagName(std::string_view(page).substr(at + 1, end - at - 1));
            // A closing </script> or </style> ends no content, so it starts no skip.
            bool closing = page[at + 1] == '/';
            at = end;
            if (!closing && (name == "script" || name == "style"))
                at = skipRawContent(lowered, at, name);
            // Every tag that is not inline, block and unknown ones alike, leaves a blank: "a<br>b"
            // gives "a b", but "con<b>cre</b>to" gives "concreto".
            if (std::find(kInlineTags.begin(), kInlineTags.end(), name) == kInlineTags.end())
                result += ' ';
        } else if (c == '&') {
            std::size_t before = at;
            char32_t character = reference(page, at);
            if (character != 0) {
                text::appendUtf8(result, character);
            } else {
                result += c;
                at = before + 1;
            }
        } else {
            result += c;
            ++at;
        }
    }
    return result;
}

} // namespace qelm::fulltext
