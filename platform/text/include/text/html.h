#pragma once

// Text in HTML: the characters markup would read written as character
// references, and references read back as characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace qelm::text {

// Where a text stands in a page, which decides what must be escaped.
enum class HtmlPlace {
    // The text of an element, or a quoted attribute: & < > " ' escaped.
    Text,
    // Only a quoted attribute ('...' or "..."): ' " < & escaped, the rest as it
    // stands, so a code or a path without those characters is written unchanged.
    QuotedAttribute,
    // An attribute without quotes (attr=value>): as a quoted one, and also the
    // blanks, line ends and ">" that would end it there.
    UnquotedAttribute,
};

// The reference a byte is written as at that place; empty when it stands as it is.
std::string_view htmlReference(char c, HtmlPlace place);

// The text with every byte htmlReference names replaced by its reference.
std::string escapedHtml(std::string_view text, HtmlPlace place = HtmlPlace::Text);

// The character of the reference at text[at] ("&name;", "&#N;", "&#xH;"), moving
// at past it; 0 (and at unmoved) when no reference the tables know stands there.
// Named references: those of Latin-1, the five of markup, and the dashes, quotes,
// bullet, ellipsis, euro and trade mark a page of text uses. A numeric reference
// to NUL or past U+10FFFF reads as U+FFFD.
char32_t characterReference(std::string_view text, std::size_t& at);

// UTF-8 text with every reference characterReference knows replaced by its
// character; an "&" that starts none stays as it is.
std::string decodedHtml(std::string_view text);

} // namespace qelm::text
