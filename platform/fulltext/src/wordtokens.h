#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace qelm::fulltext {

// The words of a text as the index's tokenizer (unicode61, remove_diacritics 2) sees them:
// lower case, without accents. Uses the tokenizer of the connection's FTS5 itself, so that a
// word looked up is the word the index holds.
class WordTokens final {
public:
    explicit WordTokens(sqlite3* db); // throws qelm::sqlite::Error when the connection has no FTS5
    ~WordTokens();
    WordTokens(const WordTokens&) = delete;
    WordTokens& operator=(const WordTokens&) = delete;

    std::vector<std::string> of(std::string_view text) const;

private:
    struct Tokenizer;
    Tokenizer* m_tokenizer = nullptr;
};

} // namespace qelm::fulltext
