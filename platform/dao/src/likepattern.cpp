#include "likepattern.h"

#include <text/lettercase.h>
#include <text/utf8.h>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace qelm::dao::detail {

LikePattern::LikePattern(std::string_view pattern) {
    std::size_t at = 0;
    while (at < pattern.size()) {
        char c = pattern[at];
        if (c == '*') {
            ++at;
            // "**" is the same as "*".
            if (m_elements.empty() || m_elements.back().kind != Kind::Star)
                m_elements.push_back({Kind::Star});
        } else if (c == '?') {
            ++at;
            m_elements.push_back({Kind::Any});
        } else if (c == '#') {
            ++at;
            m_elements.push_back({Kind::Digit});
        } else if (c == '[' && pattern.find(']', at + 1) != std::string_view::npos) {
            at = parseClass(pattern, at);
        } else {
            m_elements.push_back({Kind::Char, text::lowerCase(text::nextCharacter(pattern, at))});
        }
    }
    findSegments();
}

void LikePattern::findSegments() {
    for (const auto& element : m_elements)
        if (element.kind != Kind::Star && element.kind != Kind::Char)
            return;
    m_bySegments = true;
    m_anchoredStart = m_elements.empty() || m_elements.front().kind != Kind::Star;
    m_anchoredEnd = m_elements.empty() || m_elements.back().kind != Kind::Star;
    std::string segment;
    bool open = m_anchoredStart;
    for (const auto& element : m_elements) {
        if (element.kind == Kind::Star) {
            if (open)
                m_segments.push_back(std::move(segment));
            segment.clear();
            open = true;
        } else {
            text::appendUtf8(segment, element.c);
            m_asciiSegments = m_asciiSegments && element.c < 0x80;
        }
    }
    if (m_anchoredEnd)
        m_segments.push_back(std::move(segment));
}

std::size_t LikePattern::parseClass(std::string_view pattern, std::size_t open) {
    std::size_t close = pattern.find(']', open + 1);
    std::string_view body = pattern.substr(open + 1, close - open - 1);
    if (body.empty())
        return close + 1; // "[]" matches the empty text: no element
    CharClass charClass;
    if (body.size() > 1 && body[0] == '!') {
        charClass.negated = true;
        body.remove_prefix(1);
    }
    std::size_t at = 0;
    while (at < body.size()) {
        char32_t low = text::lowerCase(text::nextCharacter(body, at));
        char32_t high = low;
        // A "-" between two characters makes a range; first or last it is itself.
        if (at + 1 < body.size() && body[at] == '-') {
            ++at;
            high = text::lowerCase(text::nextCharacter(body, at));
        }
        charClass.ranges.emplace_back(low, high);
    }
    m_classes.push_back(std::move(charClass));
    m_elements.push_back({Kind::Class, 0, static_cast<int>(m_classes.size() - 1)});
    return close + 1;
}

bool LikePattern::CharClass::contains(char32_t c) const {
    bool inside = false;
    for (const auto& [low, high] : ranges)
        if (c >= low && c <= high) {
            inside = true;
            break;
        }
    return inside != negated;
}

bool LikePattern::elementMatches(const Element& element, char32_t c) const {
    switch (element.kind) {
    case Kind::Any:
        return true;
    case Kind::Digit:
        return c >= '0' && c <= '9';
    case Kind::Char:
        return element.c == c;
    case Kind::Class:
        return m_classes[static_cast<std::size_t>(element.charClass)].contains(c);
    case Kind::Star:
        break;
    }
    return false;
}

namespace {

char foldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Whether `segment` (folded) stands at text[at]: letter case of ASCII ignored
// for an ASCII segment; byte for byte on a text already folded otherwise.
bool asciiEqual(std::string_view text, std::size_t at, std::string_view segment, bool ascii) {
    if (!ascii)
        return text.compare(at, segment.size(), segment) == 0;
    for (std::size_t i = 0; i < segment.size(); ++i)
        if (foldAscii(text[at + i]) != segment[i])
            return false;
    return true;
}

// A byte of `key` in every byte.
std::uint64_t everyByte(unsigned char key) {
    return 0x0101010101010101ULL * key;
}

// The high bit of every byte of x that is zero, and of no other.
std::uint64_t zeroBytes(std::uint64_t x) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((x & low7) + low7) | x | low7);
}

// Eight bytes of the text from `at`, the first in the lowest byte.
std::uint64_t eightBytes(std::string_view text, std::size_t at) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, 8);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

// How one byte of a segment is looked for in the text: equal to `key` once
// `fold` is set in it (the bit that tells an ASCII letter's cases apart).
struct ByteProbe {
    std::uint64_t key = 0;
    std::uint64_t fold = 0;
    ByteProbe(char c, bool ascii) {
        const bool letter = ascii && c >= 'a' && c <= 'z';
        key = everyByte(static_cast<unsigned char>(c));
        fold = everyByte(letter ? 0x20 : 0);
    }
    std::uint64_t marks(std::uint64_t word) const { return zeroBytes((word | fold) ^ key); }
};

// Where `segment` stands first at or after `from`, found through the byte at
// `anchor`, which has one form only (no ASCII letter): one library search for
// that byte, each place it stands then compared in full.
std::size_t findByAnchor(std::string_view text, std::size_t from, std::size_t lastStart, std::string_view segment,
                         std::size_t anchor, bool ascii) {
    const char key = segment[anchor];
    for (std::size_t at = from + anchor; at <= lastStart + anchor;) {
        const void* found = std::memchr(text.data() + at, key, lastStart + anchor + 1 - at);
        if (!found)
            break;
        const auto place = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        if (asciiEqual(text, place - anchor, segment, ascii))
            return place - anchor;
        at = place + 1;
    }
    return std::string_view::npos;
}

// The same for a segment of letters: eight places are tried in one step on
// the segment's first two bytes, each in either case, and only the places
// where both stand are compared in full.
std::size_t findByFirstPair(std::string_view text, std::size_t from, std::size_t lastStart, std::string_view segment,
                            bool ascii) {
    const ByteProbe first(segment[0], ascii);
    const ByteProbe second(segment.size() > 1 ? segment[1] : segment[0], ascii);
    const bool pair = segment.size() > 1;
    std::size_t at = from;
    // Both words lie inside the text: the second starts one byte later.
    while (at + 9 <= text.size() && at <= lastStart) {
        std::uint64_t marks = first.marks(eightBytes(text, at));
        if (pair)
            marks &= second.marks(eightBytes(text, at + 1));
        while (marks) {
            const std::size_t candidate = at + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
            if (candidate > lastStart)
                return std::string_view::npos;
            if (asciiEqual(text, candidate, segment, ascii))
                return candidate;
            marks &= marks - 1;
        }
        at += 8;
    }
    for (; at <= lastStart; ++at)
        if (asciiEqual(text, at, segment, ascii))
            return at;
    return std::string_view::npos;
}

// The first place from `from` where `segment` (folded) ends at or before
// `end`. A catalogue's texts are short and a search may meet every row of a
// table: the search works on the bytes of the text as it is, without a copy.
std::size_t findSegment(std::string_view text, std::size_t from, std::size_t end, std::string_view segment,
                        bool ascii) {
    if (segment.empty())
        return from;
    if (end < segment.size() || from > end - segment.size())
        return std::string_view::npos;
    const std::size_t lastStart = end - segment.size();
    // On a folded text every byte has one form; in an ASCII segment every byte but a letter.
    std::size_t anchor = 0;
    if (ascii)
        while (anchor < segment.size() && segment[anchor] >= 'a' && segment[anchor] <= 'z')
            ++anchor;
    if (anchor < segment.size())
        return findByAnchor(text, from, lastStart, segment, anchor, ascii);
    return findByFirstPair(text, from, lastStart, segment, ascii);
}

} // namespace

// The text in the engine's letter case: ASCII bytes folded as they are, other
// characters read and folded one by one (a bad byte becomes U+FFFD).
void LikePattern::foldInto(std::string_view raw, std::string& folded) {
    folded.clear();
    for (std::size_t at = 0; at < raw.size();) {
        // A run of ASCII bytes is copied whole and folded in place.
        std::size_t end = at;
        while (end < raw.size() && static_cast<unsigned char>(raw[end]) < 0x80)
            ++end;
        if (end > at) {
            const std::size_t start = folded.size();
            folded.append(raw.data() + at, end - at);
            for (std::size_t i = start; i < folded.size(); ++i)
                folded[i] = foldAscii(folded[i]);
            at = end;
            continue;
        }
        text::appendUtf8(folded, text::lowerCase(text::nextCharacter(raw, at)));
    }
}

bool LikePattern::matches(std::string_view text) const {
    return m_bySegments ? matchesSegments(text) : matchesElements(text);
}

// An ASCII segment can only meet ASCII bytes, so it is compared on the text
// as it is; a segment with other letters on the text folded first.
bool LikePattern::matchesSegments(std::string_view raw) const {
    std::string_view text = raw;
    if (!m_asciiSegments) {
        foldInto(raw, m_folded);
        text = m_folded;
    }
    const bool ascii = m_asciiSegments;
    std::size_t first = 0;
    std::size_t last = m_segments.size();
    std::size_t from = 0;
    std::size_t end = text.size();
    if (m_anchoredStart) {
        const std::string& head = m_segments.front();
        if (m_segments.size() == 1 && m_anchoredEnd)
            return text.size() == head.size() && asciiEqual(text, 0, head, ascii);
        if (text.size() < head.size() || !asciiEqual(text, 0, head, ascii))
            return false;
        from = head.size();
        first = 1;
    }
    if (m_anchoredEnd) {
        const std::string& tail = m_segments.back();
        if (end < from + tail.size() || !asciiEqual(text, end - tail.size(), tail, ascii))
            return false;
        end -= tail.size();
        --last;
    }
    for (std::size_t i = first; i < last; ++i) {
        std::size_t at = findSegment(text, from, end, m_segments[i], ascii);
        if (at == std::string_view::npos)
            return false;
        from = at + m_segments[i].size();
    }
    return true;
}

bool LikePattern::matchesElements(std::string_view text) const {
    // Single-character elements and stars: on a mismatch only the last star
    // needs to take one more character.
    std::size_t element = 0;
    std::size_t at = 0;
    std::size_t starElement = 0;
    std::size_t starAt = 0;
    bool haveStar = false;
    const std::size_t count = m_elements.size();
    while (at < text.size()) {
        if (element < count && m_elements[element].kind == Kind::Star) {
            haveStar = true;
            starElement = ++element;
            starAt = at;
            if (element == count)
                return true;
            continue;
        }
        std::size_t next = at;
        char32_t c = text::lowerCase(text::nextCharacter(text, next));
        if (element < count && elementMatches(m_elements[element], c)) {
            ++element;
            at = next;
            continue;
        }
        if (!haveStar)
            return false;
        element = starElement;
        text::nextCharacter(text, starAt);
        at = starAt;
    }
    while (element < count && m_elements[element].kind == Kind::Star)
        ++element;
    return element == count;
}

std::string likeAsciiPrefix(std::string_view pattern) {
    std::size_t end = 0;
    while (end < pattern.size()) {
        char c = pattern[end];
        if (c == '*' || c == '?' || c == '#' || c == '[' || static_cast<unsigned char>(c) >= 0x80)
            break;
        ++end;
    }
    return text::asciiLowerCase(pattern.substr(0, end));
}

std::optional<std::string> prefixUpperBound(std::string lowerPrefix) {
    while (!lowerPrefix.empty()) {
        char& last = lowerPrefix.back();
        if (last < 0x7F) {
            ++last;
            return lowerPrefix;
        }
        lowerPrefix.pop_back();
    }
    return std::nullopt;
}

std::string escapeLike(std::string_view literal) {
    std::string pattern;
    for (char c : literal) {
        if (c == '*' || c == '?' || c == '#' || c == '[') {
            pattern += '[';
            pattern += c;
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

namespace {

std::string_view textOf(sqlite3_value* value) {
    auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string_view{};
}

void likeFunction(sqlite3_context* context, int, sqlite3_value** args) {
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL)
        return; // Null
    // The pattern is compiled once per statement while it stays the same.
    if (auto* compiled = static_cast<LikePattern*>(sqlite3_get_auxdata(context, 0))) {
        sqlite3_result_int(context, compiled->matches(textOf(args[1])));
        return;
    }
    auto owned = std::make_unique<LikePattern>(textOf(args[0]));
    sqlite3_result_int(context, owned->matches(textOf(args[1])));
    // SQLite may free it at once: nothing uses it after this call.
    sqlite3_set_auxdata(context, 0, owned.release(), [](void* p) { delete static_cast<LikePattern*>(p); });
}

} // namespace

void registerLike(sqlite3* db) {
    sqlite3_create_function_v2(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               likeFunction, nullptr, nullptr, nullptr);
}

} // namespace qelm::dao::detail
