/*
 * Text helpers that count characters rather than bytes, using UTF-8 character counts and byte
 * offsets, so multi-byte letters are never split. mid takes a start position counted from 1, and
 * treats 0 as 1. The file also replaces substrings, parses numbers leniently from the start of a
 * string, and formats a number as a whole-number string.
 */
#include <viewer/text.h>

#include <text/utf8.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qelm::viewer::text {

std::size_t length(std::string_view s) {
    return qelm::text::characterCount(s);
}

std::string left(std::string_view s, std::size_t n) {
    return std::string(s.substr(0, qelm::text::byteOffset(s, n)));
}

std::string mid(std::string_view s, std::size_t start, std::size_t n) {
    if (start == 0)
        start = 1;
    // For example, mid("0102", 3, 2) skips 2 characters and returns "02". Passing npos for n
    // returns the rest of the string.
    std::size_t from = qelm::text::byteOffset(s, start - 1);
    std::string_view rest = s.substr(from);
    return n == std::string_view::npos ? std::string(rest)
                                       : std::string(rest.substr(0, qelm::text::byteOffset(rest, n)));
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
    // An empty pattern returns the input unchanged, which also keeps the search loop from never
    // advancing.
    if (from.empty())
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    // Matches are replaced left to right without overlap, so replacing "aa" in "aaa" gives one
    // replacement followed by "a".
    for (std::size_t hit; (hit = s.find(from, pos)) != std::string_view::npos; pos = hit + from.size()) {
        out += s.substr(pos, hit - pos);
        out += to;
    }
    out += s.substr(pos);
    return out;
}

// The number is read from the start of the string and parsing stops at the first character that
// does not fit. For example, " 12.5kg" gives 12.5, "-.5" gives -0.5, and "abc" or "." gives 0.
double numericValue(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
        ++i;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        number += s[i++];
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        number += s[i++];
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        number += s[i++];
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            number += s[i++];
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // An exponent is used only when at least one digit follows the "e" and any sign: "1e5" gives
    // 100000, while "1e" and "1e+" both give 1.
    if (i + 1 < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (s[j] == '+' || s[j] == '-')
            exponent += s[j++];
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9')
                exponent += s[j++];
            number += exponent;
        }
    }
    double value = std::strtod(number.c_str(), nullptr);
    // A value too large for a double, such as "1e999", gives 0 instead of infinity.
    return std::isfinite(value) ? value : 0;
}

std::string integerText(double value) {
    char buffer[48];
    // The "%.0f" format rounds to a whole number with no decimal point, for example 2.6 becomes
    // "3".
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

} // namespace qelm::viewer::text
