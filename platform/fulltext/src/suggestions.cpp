/*
 * Builds the type-ahead suggestions of a Searcher from what has been typed so far. The text is
 * trimmed and then becomes a match expression. If it looks like a code, the expression is a prefix
 * on the codigo column; otherwise toMatchExpression makes its last word a prefix. Document titles
 * are read only for words, while service and material rows are read whenever the rowSuggestions
 * statement exists. Each source reads at most kReadPerSource rows, and a text already taken from
 * any source is dropped. The three lists are then merged, one entry from each in turn, up to the
 * limit.
 */
#include <fulltext/searcher.h>

#include "querytranslation.h"
#include "searcherstatements.h"

#include <text/utf8.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace qelm::fulltext {

namespace {

// Rows read for each source, so that repeated titles still leave enough different ones.
constexpr int kReadPerSource = 24;

std::string_view trimmed(std::string_view text) {
    // Every byte at or below 0x20 counts as blank. Bytes of multi-byte UTF-8 characters are all
    // above 0x7F, so no character is ever cut in half.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A service code begins with digits; a material code with "M" and a digit.
bool looksLikeCode(std::string_view typed) {
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    // typed[0] exists because suggest() calls this only on a trimmed text of at least two
    // characters. "010101" and "m12" are codes; "01 02" and "ma" are not.
    return typed.find(' ') == std::string_view::npos &&
           (digit(typed[0]) || (typed.size() > 1 && (typed[0] == 'M' || typed[0] == 'm') && digit(typed[1])));
}

// The code typed so far as a prefix of the codigo column: only letters and digits count.
std::string codeExpression(std::string_view typed) {
    std::string code;
    // Punctuation is dropped, so "01.01-02" becomes a prefix query for "010102". An input with no
    // letter or digit gives an empty string, which suggest() answers with nothing.
    for (char c : typed)
        if (std::isalnum(static_cast<unsigned char>(c)))
            code += c;
    return code.empty() ? std::string() : "codigo : \"" + code + "\" *";
}

} // namespace

std::vector<Suggestion> Searcher::suggest(std::string_view typed, int limit) const {
    typed = trimmed(typed);
    // Blanks at either end do not count toward the two characters. A closed index or a limit of
    // zero or less also gives no suggestions.
    if (!m_statements || limit <= 0 || text::characterCount(typed) < 2)
        return {};
    Statements& statements = *m_statements;
    const bool code = looksLikeCode(typed);
    const std::string expression = code ? codeExpression(typed) : toMatchExpression(typed, LastWord::Prefix);
    if (expression.empty())
        return {};
    std::vector<Suggestion> documents, services, materials;
    // seen spans all three sources and titles are read first. A text found as a title is therefore
    // not offered again as a service or material name.
    std::set<std::string> seen;
    auto add = [&](std::vector<Suggestion>& list, Suggestion suggestion) {
        if (seen.insert(suggestion.text).second)
            list.push_back(std::move(suggestion));
    };
    // A typed code skips titles; only service and material rows hold codes.
    if (!code) {
        sqlite::Statement& titles = statements.titleSuggestions;
        sqlite::StatementRun run(&titles);
        titles.bindText(1, expression);
        titles.bindInt64(2, kReadPerSource);
        int step;
        while ((step = titles.step()) == SQLITE_ROW)
            add(documents,
                {Suggestion::Kind::Document, titles.columnText(2), titles.columnText(1), titles.columnInt64(0), {}});
        checkStep(m_db, step);
    }
    // rowSuggestions is optional. Without it, words get title suggestions only and a typed code
    // gets none.
    if (statements.rowSuggestions) {
        sqlite::Statement& rows = *statements.rowSuggestions;
        sqlite::StatementRun run(&rows);
        rows.bindText(1, expression);
        rows.bindInt64(2, kReadPerSource);
        int step;
        while ((step = rows.step()) == SQLITE_ROW) {
            const std::string rowCode = rows.columnText(0);
            // Only "S" marks a service; any other value counts as a material.
            const bool service = rows.columnTextView(2) == "S";
            Suggestion suggestion;
            suggestion.kind = code      ? Suggestion::Kind::Code
                              : service ? Suggestion::Kind::Service
                                        : Suggestion::Kind::Material;
            // For a code, the code leads the text, as in "010101 - Alvenaria". For words only the
            // name shows, so a service and a material of the same name collapse into one through
            // seen.
            suggestion.text = code ? rowCode + " - " + rows.columnText(1) : rows.columnText(1);
            suggestion.code = rowCode;
            suggestion.pageLink = service ? servicePageLink(rowCode, subgroupOf(rowCode)) : materialPageLink(rowCode);
            // In code mode every row goes to services, so documents and materials both stay empty.
            add(service || code ? services : materials, std::move(suggestion));
        }
        checkStep(m_db, step);
    }
    // By turns, so that one source cannot fill the list.
    std::vector<Suggestion> suggestions;
    const std::size_t most = static_cast<std::size_t>(limit);
    // Round i takes the i-th entry of documents, services and materials in that order. With a
    // limit of 5 and lists of 4, 1 and 3 entries, the result is d0 s0 m0 d1 m1. The merge stops at
    // the limit or after a round that adds nothing.
    for (std::size_t i = 0; suggestions.size() < most; ++i) {
        bool any = false;
        for (std::vector<Suggestion>* list : {&documents, &services, &materials})
            if (i < list->size() && suggestions.size() < most) {
                suggestions.push_back(std::move((*list)[i]));
                any = true;
            }
        if (!any)
            break;
    }
    return suggestions;
}

} // namespace qelm::fulltext
