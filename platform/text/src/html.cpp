/*
 * Escapes bytes for a given place in an HTML page and reads character references back. escapedHtml
 * picks a per-byte table through htmlReference; the text and unquoted-attribute tables each add a
 * few bytes to the quoted-attribute set. decodedHtml walks the text calling characterReference at
 * every byte. That call looks for the ';' within a short window and looks the body up as a number
 * or in two name tables; a miss makes the caller copy one byte and move on.
 */
#include <text/html.h>
#include <text/utf8.h>

#include <array>
#include <charconv>
#include <cstdint>

namespace qelm::text {

namespace {

// The base set the other two tables fall back on. Every byte not listed gives an empty view, which
// callers take as "written unchanged".
std::string_view quotedAttributeReference(char c) {
    switch (c) {
    case '\'':
        return "&#39;";
    case '"':
        return "&quot;";
    case '<':
        return "&lt;";
    case '&':
        return "&amp;";
    default:
        return {};
    }
}

// The blanks, line ends and '>' that would end an unquoted value come first, as numeric or named
// references; every other byte goes to the quoted set.
std::string_view unquotedAttributeReference(char c) {
    switch (c) {
    case ' ':
        return "&#32;";
    case '\t':
        return "&#9;";
    case '\n':
        return "&#10;";
    case '\f':
        return "&#12;";
    case '\r':
        return "&#13;";
    case '>':
        return "&gt;";
    default:
        return quotedAttributeReference(c);
    }
}

std::string_view textReference(char c) {
    return c == '>' ? "&gt;" : quotedAttributeReference(c);
}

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

// Names outside the U+00A0 to U+00FF block; namedCharacter searches them only after kLatin1Names.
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

// The match is exact and case-sensitive. A Latin-1 name maps by its index, so "Agrave" at index 32
// gives 0xA0 + 32 = U+00C0. A return of 0 means the name is unknown.
char32_t namedCharacter(std::string_view name) {
    for (std::size_t i = 0; i < kLatin1Names.size(); ++i)
        if (kLatin1Names[i] == name)
            return static_cast<char32_t>(0xA0 + i);
    for (const NamedCharacter& named : kOtherNames)
        if (named.name == name)
            return named.character;
    return 0;
}

// A leading 'x' or 'X' switches to hexadecimal, so "x41" reads 0x41, 'A'. The result is 0, meaning
// no reference, when no digits follow or any byte is left unread: "12a" fails. A value of 0 or
// above 0x10FFFF gives U+FFFD instead.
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
    return value == 0 || value > 0x10FFFF ? kReplacementCharacter : static_cast<char32_t>(value);
}

// The longest reference body the tables hold ("#x10FFFF", "hellip") and then some.
constexpr std::size_t kLongestReference = 12;

} // namespace

std::string_view htmlReference(char c, HtmlPlace place) {
    switch (place) {
    case HtmlPlace::QuotedAttribute:
        return quotedAttributeReference(c);
    case HtmlPlace::UnquotedAttribute:
        return unquotedAttributeReference(c);
    case HtmlPlace::Text:
        break;
    }
    return textReference(c);
}

std::string escapedHtml(std::string_view text, HtmlPlace place) {
    std::string out;
    // The extra eighth is room for references, so the common case need not regrow the string.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (const std::string_view reference = htmlReference(c, place); !reference.empty())
            out += reference;
        else
            out += c;
    }
    return out;
}

// The ';' is looked for only as far as a reference can reach: a page full of '&'
// without one is read in linear time.
char32_t characterReference(std::string_view text, std::size_t& at) {
    // The window ends 12 bytes past the '&', so a body of up to 11 bytes can be found; a ';'
    // further on leaves the '&' unread. Past the end of the text, find gives npos.
    const std::size_t end = text.substr(0, at + kLongestReference + 1).find(';', at);
    if (at >= text.size() || text[at] != '&' || end == std::string_view::npos)
        return 0;
    const std::string_view body = text.substr(at + 1, end - at - 1);
    // For "&#x41;" at 0, end is 5 and the body is "#x41". numericCharacter("x41") gives 'A', and
    // at becomes 6.
    const char32_t c = !body.empty() && body[0] == '#' ? numericCharacter(body.substr(1)) : namedCharacter(body);
    if (c != 0)
        at = end + 1;
    return c;
}

std::string decodedHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // Only a failed reference advances by a single byte here, which keeps the '&' as written.
        // Bytes outside references, bad UTF-8 included, pass through unchanged.
        if (const char32_t c = characterReference(text, at); c != 0)
            appendUtf8(out, c);
        else
            out += text[at++];
    }
    return out;
}

} // namespace qelm::text
