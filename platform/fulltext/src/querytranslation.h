#pragma once

#include <fulltext/searcher.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::fulltext {

// The FTS5 expression for a reader's query, which is a value and never FTS5 syntax of its own.
// Each word, and each text in double quotes (a phrase, matched as it stands), becomes one quoted
// FTS5 string, all of them required; a word ending in "*" matches as a prefix, and with
// LastWord::Prefix so does the last word still being typed once it has two characters. Between
// two terms, "OR" (upper case) lets either do; "-" before a word or a phrase leaves out what holds
// it (a query of nothing but such terms searches them as words). Other marks are plain text to the
// tokenizer; control characters (NUL among them) separate words. At most kMaxQueryTerms terms.
//
// A plain word also matches the other forms of its stem that formsOf gives ("concretos" finds
// "concreto"); phraseKinds tells the rank which FTS5 phrase is which, in the expression's order:
// 'e' a term as given, 's' another form of a word's stem, 'n' a term left out.
//
// The terms left out come apart (`excluded`): a document is left out when any of its pages holds
// one, which FTS5's NOT, row by row, cannot tell. withExclusions() is the expression for rows that
// stand alone.
struct MatchQuery {
    std::string expression; // the required terms; empty when the query has no word
    std::string excluded;   // the terms left out, any of them; empty when none
    std::string phraseKinds;

    std::string withExclusions() const {
        return excluded.empty() ? expression : "(" + expression + ") NOT (" + excluded + ")";
    }
};

// The other words of the index with the stem of a query word (the word as typed).
using FormsOf = std::function<std::vector<std::string>(std::string_view word)>;

MatchQuery toMatchQuery(std::string_view query, LastWord lastWord, const FormsOf& formsOf = {});

// The expression alone, without other forms.
std::string toMatchExpression(std::string_view query, LastWord lastWord);

inline constexpr std::size_t kMaxQueryTerms = 32;

inline constexpr char kExactPhrase = 'e';
inline constexpr char kStemPhrase = 's';
inline constexpr char kExcludedPhrase = 'n';

} // namespace qelm::fulltext
