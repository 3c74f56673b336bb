#include "querytranslation.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace qelm::fulltext {

namespace {

struct Term {
    std::string text;
    bool prefix = false;
    bool closedPhrase = false;
    bool endsQuery = false;
};

bool isSeparator(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
}

// Whether the tokenizer finds a word in text. Only ASCII is judged: an ASCII term without
// a letter or digit ("*", "-", "(") has none; any other term is left to the tokenizer,
// which ignores a string without words inside a query of several.
bool hasWord(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || std::isalnum(byte);
    });
}

std::vector<Term> splitTerms(std::string_view query) {
    std::vector<Term> terms;
    std::size_t at = 0;
    while (at < query.size() && terms.size() < kMaxQueryTerms) {
        if (isSeparator(query[at])) {
            ++at;
            continue;
        }
        Term term;
        if (query[at] == '"') {
            std::size_t close = query.find('"', at + 1);
            std::size_t end = close == std::string_view::npos ? query.size() : close;
            term.text = query.substr(at + 1, end - at - 1);
            term.closedPhrase = close != std::string_view::npos;
            at = term.closedPhrase ? close + 1 : end;
            // A star right after the closing quote makes the phrase's last word a prefix.
            while (term.closedPhrase && at < query.size() && query[at] == '*') {
                term.prefix = true;
                ++at;
            }
        } else {
            std::size_t end = at;
            while (end < query.size() && !isSeparator(query[end]) && query[end] != '"')
                ++end;
            term.text = query.substr(at, end - at);
            at = end;
            while (!term.text.empty() && term.text.back() == '*') {
                term.text.pop_back();
                term.prefix = true;
            }
        }
        term.endsQuery = at == query.size();
        // Control characters inside a phrase separate its words too.
        std::replace_if(term.text.begin(), term.text.end(), isSeparator, ' ');
        if (hasWord(term.text))
            terms.push_back(std::move(term));
    }
    return terms;
}

std::string ftsString(std::string_view text) {
    std::string result = "\"";
    for (char c : text) {
        result += c;
        if (c == '"')
            result += '"';
    }
    return result + '"';
}

} // namespace

std::string toMatchExpression(std::string_view query, LastWord lastWord) {
    std::vector<Term> terms = splitTerms(query);
    // As-you-type: the last word is still being written unless a blank or a closing quote ended it.
    if (lastWord == LastWord::Prefix && !terms.empty() && terms.back().endsQuery && !terms.back().closedPhrase)
        terms.back().prefix = true;
    std::string expression;
    for (const Term& term : terms) {
        if (!expression.empty())
            expression += ' ';
        expression += ftsString(term.text);
        if (term.prefix)
            expression += " *";
    }
    return expression;
}

} // namespace qelm::fulltext
