#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qelm::dao::detail {

enum class TokenKind { Word, QuotedName, String, Number, Parameter, Symbol, End };

// One token of a statement in the engine's dialect. `text` is the word or
// symbol as written, the name inside [brackets], or the value of a 'text'
// or "text" literal (doubled quotes undone); `upper` is a word in upper case.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    std::string upper;

    bool isWord(std::string_view word) const { return kind == TokenKind::Word && upper == word; }
    bool isSymbol(std::string_view symbol) const { return kind == TokenKind::Symbol && text == symbol; }
};

// The tokens of `sql`, ending with an End token. An unclosed quote or bracket
// is error 3075.
std::vector<Token> tokenizeJet(std::string_view sql);

} // namespace qelm::dao::detail
