#pragma once

#include <fulltext/searcher.h>

#include <string>
#include <string_view>

namespace qelm::fulltext {

// The FTS5 expression for a reader's query, which is a value and never FTS5 syntax:
// each word, and each text in double quotes, becomes one quoted FTS5 string (all of them
// required); a word ending in "*" matches as a prefix, and with LastWord::Prefix so does
// the last word still being typed. Operators, parentheses and other marks are plain text
// to the tokenizer; control characters (NUL among them) separate words. Empty when the
// query has no word. At most kMaxQueryTerms words are kept.
std::string toMatchExpression(std::string_view query, LastWord lastWord);

inline constexpr std::size_t kMaxQueryTerms = 32;

} // namespace qelm::fulltext
