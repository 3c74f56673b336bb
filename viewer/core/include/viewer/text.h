#pragma once

// Text routines of the viewer, counting in characters (text is UTF-8): the
// pages cut codes by character positions.

#include <cstddef>
#include <string>
#include <string_view>

namespace qelm::viewer::text {

// Number of characters; a byte that is not UTF-8 counts as one.
std::size_t length(std::string_view s);
// The first n characters (all of s when shorter).
std::string left(std::string_view s, std::size_t n);
// n characters from the 1-based position start (fewer at the end, empty past it).
std::string mid(std::string_view s, std::size_t start, std::size_t n = std::string_view::npos);
// Every occurrence of `from` replaced by `to`, scanning left to right.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);
// The numeric value of a text as the viewer's levels are read: leading blanks
// skipped, then a sign, digits, a decimal point and an exponent as far as they
// go; 0 when no number starts the text.
double numericValue(std::string_view s);
// The number as the viewer writes link levels: without decimals.
std::string integerText(double value);

} // namespace qelm::viewer::text
