/*
 * Splits a statement of the engine's dialect into tokens in one left-to-right pass. Whitespace is
 * skipped. Quoted texts, bracketed names, numbers, words and symbols each become one token. The
 * list always ends with an End token.
 */
#include "jettokenizer.h"

#include "errors.h"

#include <text/lettercase.h>

#include <cctype>

namespace qelm::dao::detail {
namespace {

bool wordChar(char c) {
    auto u = static_cast<unsigned char>(c);
    // Bytes 0x80 and above count as word characters, so a UTF-8 name in any script stays one Word
    // token.
    return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}

// A quoted run from `at` (on the opening quote); doubled closing quotes stand
// for one. Returns the position after the closing quote.
std::size_t readQuoted(std::string_view sql, std::size_t at, char close, std::string& value) {
    for (std::size_t i = at + 1; i < sql.size(); ++i) {
        if (sql[i] != close) {
            value += sql[i];
        } else if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
            value += close;
            ++i;
        } else {
            return i + 1;
        }
    }
    // The text ended before the closing character.
    throw engineError(err::SyntaxError, sql);
}

} // namespace

std::vector<Token> tokenizeJet(std::string_view sql) {
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < sql.size()) {
        char c = sql[at];
        Token token;
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
            continue;
        }
        if (c == '\'' || c == '"') {
            token.kind = TokenKind::String;
            at = readQuoted(sql, at, c, token.text);
        } else if (c == '[' || c == '`') {
            token.kind = TokenKind::QuotedName;
            at = readQuoted(sql, at, c == '[' ? ']' : '`', token.text);
        } else if (c == '?') {
            token.kind = TokenKind::Parameter;
            token.text = "?";
            ++at;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && at + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[at + 1])))) {
            std::size_t end = at;
            // The first character is a digit or a dot, so a sign is only checked at end > at and
            // sql[end - 1] is in range. "1.5e-3" is one Number token, and so is "12ab".
            while (end < sql.size() &&
                   (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '.' ||
                    ((sql[end] == '+' || sql[end] == '-') && (sql[end - 1] == 'e' || sql[end - 1] == 'E'))))
                ++end;
            token.kind = TokenKind::Number;
            token.text = sql.substr(at, end - at);
            at = end;
        } else if (wordChar(c)) {
            std::size_t end = at;
            while (end < sql.size() && wordChar(sql[end]))
                ++end;
            token.kind = TokenKind::Word;
            token.text = sql.substr(at, end - at);
            // The upper-case copy lets isWord compare keywords regardless of how they were
            // written.
            token.upper = text::asciiUpperCase(token.text);
            at = end;
        } else {
            static constexpr std::string_view pairs[] = {"<>", "<=", ">=", "!=", "||", "=="};
            token.kind = TokenKind::Symbol;
            token.text = std::string(1, c);
            // A listed two-character operator replaces the single character, so "<>" is one
            // symbol, while "<5" gives "<" and then a number.
            for (auto pair : pairs)
                if (sql.substr(at, 2) == pair)
                    token.text = pair;
            at += token.text.size();
        }
        tokens.push_back(std::move(token));
    }
    // The closing End token lets lookahead code stop at End instead of checking the size.
    tokens.push_back(Token{});
    return tokens;
}

} // namespace qelm::dao::detail
