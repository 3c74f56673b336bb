#include "querytranslation.h"

#include <text/utf8.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace qelm::fulltext {

namespace {

struct Term {
    std::string text;
    bool prefix = false;
    bool phrase = false; // given in double quotes
    bool closedPhrase = false;
    bool endsQuery = false;
    bool excluded = false;   // "-" before it
    bool orOperator = false; // a bare OR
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
        // "-" right before a word or a phrase; a "-" alone or before a mark stays text.
        if (query[at] == '-' && at + 1 < query.size() && !isSeparator(query[at + 1]) && query[at + 1] != '-') {
            term.excluded = true;
            ++at;
        }
        if (query[at] == '"') {
            term.phrase = true;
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
        term.orOperator = !term.phrase && !term.excluded && !term.prefix && term.text == "OR";
        // Control characters inside a phrase separate its words too.
        std::replace_if(term.text.begin(), term.text.end(), isSeparator, ' ');
        if (hasWord(term.text))
            terms.push_back(std::move(term));
    }
    return terms;
}

// Characters of the text's last word, as the tokenizer splits words (roughly: after the last
// blank or ASCII mark).
std::size_t lastWordLength(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0) {
        auto byte = static_cast<unsigned char>(text[start - 1]);
        if (byte < 0x80 && !std::isalnum(byte))
            break;
        --start;
    }
    return text::characterCount(text.substr(start));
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

namespace {

// Builds the expression piece by piece, keeping the kind of each FTS5 phrase in its order.
class ExpressionBuilder final {
public:
    explicit ExpressionBuilder(const FormsOf& formsOf) : m_formsOf(formsOf) {}

    // One term as FTS5 text: the term, or the term and the other forms of its stem.
    std::string piece(const Term& term, char kind) {
        std::string given = ftsString(term.text) + (term.prefix ? " *" : "");
        std::vector<std::string> forms;
        if (kind == kExactPhrase && !term.phrase && !term.prefix && m_formsOf)
            forms = m_formsOf(term.text);
        m_kinds += kind;
        if (forms.empty())
            return given;
        std::string text = "(" + given;
        for (const std::string& form : forms) {
            text += " OR " + ftsString(form);
            m_kinds += kStemPhrase;
        }
        return text + ")";
    }

    std::string kinds() const { return m_kinds; }

private:
    const FormsOf& m_formsOf;
    std::string m_kinds;
};

// The required terms as groups of alternatives ("a OR b c": {a, b}, {c}), and the left-out ones.
struct Groups {
    std::vector<std::vector<Term>> required;
    std::vector<Term> excluded;
};

Groups grouped(std::vector<Term> terms) {
    Groups groups;
    bool joinNext = false;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        Term& term = terms[i];
        // An OR joins only between two required terms; elsewhere it is the word "OR".
        if (term.orOperator && !groups.required.empty() && !joinNext && i + 1 < terms.size() &&
            !terms[i + 1].excluded && !terms[i + 1].orOperator) {
            joinNext = true;
            continue;
        }
        if (term.excluded) {
            groups.excluded.push_back(std::move(term));
            joinNext = false;
            continue;
        }
        if (joinNext)
            groups.required.back().push_back(std::move(term));
        else
            groups.required.push_back({std::move(term)});
        joinNext = false;
    }
    // Nothing but left-out terms: they are what the reader looks for.
    if (groups.required.empty())
        for (Term& term : groups.excluded) {
            term.excluded = false;
            groups.required.push_back({std::move(term)});
        }
    return groups;
}

// A group given twice asks for nothing more, and costs the search a pass over its pages.
bool sameTerms(const std::vector<Term>& a, const std::vector<Term>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Term& x, const Term& y) {
               return x.text == y.text && x.prefix == y.prefix && x.phrase == y.phrase;
           });
}

} // namespace

MatchQuery toMatchQuery(std::string_view query, LastWord lastWord, const FormsOf& formsOf) {
    std::vector<Term> terms = splitTerms(query);
    // As-you-type: the last word is still being written unless a blank or a closing quote ended
    // it. A single character begins too many words to be worth a prefix yet.
    if (lastWord == LastWord::Prefix && !terms.empty() && terms.back().endsQuery && !terms.back().closedPhrase &&
        !terms.back().orOperator && lastWordLength(terms.back().text) > 1)
        terms.back().prefix = true;
    Groups groups = grouped(std::move(terms));
    std::vector<std::vector<Term>> required;
    for (std::vector<Term>& group : groups.required)
        if (std::none_of(required.begin(), required.end(), [&](const auto& kept) { return sameTerms(kept, group); }))
            required.push_back(std::move(group));
    ExpressionBuilder builder(formsOf);
    std::string expression;
    for (const std::vector<Term>& group : required) {
        std::string text;
        for (const Term& term : group)
            text += (text.empty() ? "" : " OR ") + builder.piece(term, kExactPhrase);
        // FTS5 leaves AND out only between two phrases, not after parentheses.
        expression += (expression.empty() ? "" : " AND ") + (group.size() > 1 ? "(" + text + ")" : text);
    }
    if (expression.empty())
        return {};
    std::string left;
    for (const Term& term : groups.excluded)
        left += (left.empty() ? "" : " OR ") + builder.piece(term, kExcludedPhrase);
    return {expression, left, builder.kinds()};
}

std::string toMatchExpression(std::string_view query, LastWord lastWord) {
    return toMatchQuery(query, lastWord).expression;
}

} // namespace qelm::fulltext
