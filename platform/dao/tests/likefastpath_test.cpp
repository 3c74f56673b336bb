// The engine's LIKE finds the texts between the stars of a pattern by searching
// the row's bytes; the general matcher reads the row character by character.
// Both must agree, on every pattern and text, with the plain reading of the
// pattern's rules below.
#include <likepattern.h>

#include <text/lettercase.h>
#include <text/utf8.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qelm::dao::test {
namespace {

using detail::LikePattern;

std::u32string lowerCharacters(std::string_view utf8) {
    std::u32string characters;
    for (std::size_t at = 0; at < utf8.size();)
        characters += text::lowerCase(text::nextCharacter(utf8, at));
    return characters;
}

// The pattern's rules read the slow way, trying every split at each star: the
// reference both matchers are held to. "[...]" is a class when a "]" follows,
// "[]" matches nothing, "[!...]" negates a list of characters and a-z ranges.
bool referenceMatches(std::u32string_view pattern, std::u32string_view text) {
    if (pattern.empty())
        return text.empty();
    const char32_t p = pattern.front();
    if (p == U'*')
        for (std::size_t skip = 0; skip <= text.size(); ++skip)
            if (referenceMatches(pattern.substr(1), text.substr(skip)))
                return true;
    if (p == U'*')
        return false;
    const std::size_t close = p == U'[' ? pattern.find(U']', 1) : std::u32string_view::npos;
    if (close == 1)
        return referenceMatches(pattern.substr(2), text);
    if (text.empty())
        return false;
    const char32_t c = text.front();
    bool one = false;
    std::size_t used = 1;
    if (p == U'?') {
        one = true;
    } else if (p == U'#') {
        one = c >= U'0' && c <= U'9';
    } else if (close != std::u32string_view::npos) {
        std::u32string_view list = pattern.substr(1, close - 1);
        const bool negated = list.size() > 1 && list.front() == U'!';
        if (negated)
            list.remove_prefix(1);
        bool inside = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const bool range = i + 2 < list.size() && list[i + 1] == U'-';
            inside = inside || (range ? c >= list[i] && c <= list[i + 2] : c == list[i]);
            i += range ? 2 : 0;
        }
        one = inside != negated;
        used = close + 1;
    } else {
        one = c == p;
    }
    return one && referenceMatches(pattern.substr(used), text.substr(1));
}

bool referenceMatches(std::string_view pattern, std::string_view text) {
    return referenceMatches(lowerCharacters(pattern), lowerCharacters(text));
}

// Patterns of literal texts and stars (searched by bytes), and a few the
// general matcher takes alone, as a check that the comparison sees them too.
const char* const kPatterns[] = {
    "*ref.*",
    "*REF.*",
    "*ref*",
    "*f.*",
    "*.*",
    "*r*",
    "*aa*",
    "*aab*",
    "*a.a*",
    "*tubo de aço*",
    "*é*",
    "*ÇÃO",
    "ção",
    "*ção*",
    "ab*cd",
    "*a*b*",
    "a*",
    "*a",
    "",
    "*",
    "**",
    "*ref.**98",
    "ref.*",
    "*ref. 9?",
    "*[*]*",
    "*ref[.]*",
    "*#*",
    "*@*",
    "*`*",
    "*[!a]*",
    "*\xEF\xBF\xBD*",
    "*\xC9*",
    "*1 kg*",
    "*[a-c]f*",
    "[]*ref*",
    "*[x*",
};

// Fillers of several lengths, so that a match falls before, across and after
// each eight-byte step of the search, in both cases and beside accented letters.
const char* const kFillers[] = {
    "", "x", "Cal para", "Cal para pintura, ", "AÇO inox ", "@`[{ ", "aaaaaaaaaaaaaaaaa", "\xC9\xFF bad bytes ", "ç"};
const char* const kMiddles[] = {"ref.", "REF.",        "Ref. 98",      "re f.", "ref", "aab", "AaB",
                                "a.a",  "Tubo de AÇO", "ação",         "AÇÃO",  "é",   "É",   "1 kg",
                                "",     "\xC9",        "\xEF\xBF\xBD", "[*]",   "*",   "#"};

std::vector<std::string> texts() {
    std::vector<std::string> all;
    for (const char* before : kFillers)
        for (const char* middle : kMiddles)
            for (const char* after : kFillers)
                all.push_back(std::string(before) + middle + after);
    return all;
}

TEST(DaoLikeFastPath, AgreesWithTheReferenceOnEveryPatternAndText) {
    const std::vector<std::string> all = texts();
    long matched = 0;
    for (const char* text : kPatterns) {
        const LikePattern pattern(text);
        for (const std::string& row : all) {
            const bool fast = pattern.matches(row);
            ASSERT_EQ(fast, referenceMatches(text, row)) << "pattern \"" << text << "\" text \"" << row << "\"";
            matched += fast;
        }
    }
    // The table has matches and misses for the comparison to mean something.
    EXPECT_GT(matched, 0);
    EXPECT_LT(matched, static_cast<long>(std::size(kPatterns) * all.size()));
}

TEST(DaoLikeFastPath, FindsTheTextAtEveryPlaceOfRowsOfEveryLength) {
    // Rows of 0 to 40 characters with the text at each place, in each letter case, and with the
    // text cut by one character: each side of every eight-byte step and of the row's end.
    struct Case {
        const char* pattern;
        const char* present;
        const char* cut;
    };
    const Case cases[] = {
        {"*ref.*", "rEf.", "re."},  // found through its "."
        {"*ref*", "REF", "rf"},     // letters only: found through its first two
        {"*ção*", "ÇÃO", "çã"},     // accented: on the folded row
        {"*r*", "R", "s"},          // one letter
        {"*ref.*x", "Ref.", "ef."}, // and the row's end after it
    };
    for (const Case& c : cases) {
        const LikePattern pattern(c.pattern);
        const bool endsInX = std::string(c.pattern).back() == 'x';
        for (std::size_t length = 0; length <= 40; ++length)
            for (std::size_t at = 0; at <= length; ++at) {
                std::string row(length, 'e');
                if (endsInX)
                    row += 'x';
                std::string cut = row;
                row.insert(at, c.present);
                cut.insert(at, c.cut);
                EXPECT_TRUE(pattern.matches(row)) << c.pattern << " in \"" << row << "\"";
                EXPECT_FALSE(pattern.matches(cut)) << c.pattern << " in \"" << cut << "\"";
            }
    }
}

TEST(DaoLikeFastPath, TheFoldedRowOfOnePatternIsNotCarriedToTheNext) {
    // Accented segments fold each row into room kept by the pattern: a long row then a short one.
    const LikePattern pattern("*ção*");
    EXPECT_TRUE(pattern.matches("uma longa descrição de instalação elétrica"));
    EXPECT_FALSE(pattern.matches("ca"));
    EXPECT_FALSE(pattern.matches(""));
    EXPECT_TRUE(pattern.matches("AÇÃO"));
}

} // namespace
} // namespace qelm::dao::test
