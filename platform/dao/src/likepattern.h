#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

namespace qelm::dao::detail {

// A LIKE pattern of the engine: "*" any run (also none), "?" one character,
// "#" one digit, "[abc]", "[a-z]", "[!...]" one character in or not in the
// list, "[]" nothing; anything else stands for itself, letter case ignored.
// A "[" without its "]" stands for itself.
class LikePattern final {
public:
    explicit LikePattern(std::string_view pattern);
    bool matches(std::string_view text) const;

private:
    enum class Kind : std::uint8_t { Star, Any, Digit, Char, Class };
    struct Element {
        Kind kind = Kind::Char;
        char32_t c = 0;
        int charClass = -1;
    };
    struct CharClass {
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;
        bool contains(char32_t c) const;
    };

    std::size_t parseClass(std::string_view pattern, std::size_t open);
    bool elementMatches(const Element& element, char32_t c) const;
    void findSegments();
    bool matchesElements(std::string_view text) const;
    bool matchesSegments(std::string_view text) const;
    static void foldInto(std::string_view raw, std::string& folded);

    std::vector<Element> m_elements;
    std::vector<CharClass> m_classes;
    // Patterns of literal texts and stars only (all the catalogue's) are
    // matched segment by segment: the texts between the stars, folded.
    bool m_bySegments = false;
    bool m_asciiSegments = true;
    bool m_anchoredStart = false;
    bool m_anchoredEnd = false;
    std::vector<std::string> m_segments;
    // The folded text of the row being matched, its room kept from row to row
    // (a pattern serves one statement, which runs on one thread at a time).
    mutable std::string m_folded;
};

// The ASCII letters a pattern starts with, before any wildcard or non-ASCII
// character, in lower case: every text it matches starts with them (NOCASE).
std::string likeAsciiPrefix(std::string_view pattern);

// The least text above every text that starts with `lowerPrefix` (NOCASE);
// none when the prefix cannot be raised.
std::optional<std::string> prefixUpperBound(std::string lowerPrefix);

// A pattern that matches exactly `literal` (wildcard characters bracketed).
std::string escapeLike(std::string_view literal);

// Makes `X LIKE Y` on this connection the engine's LIKE (Null when either is Null).
void registerLike(sqlite3* db);

} // namespace qelm::dao::detail
