#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qelm::dao::detail {

// Reads one UTF-8 character at `at` and moves past it. A byte that does not
// start a valid sequence is read as a character of its own.
char32_t nextChar(std::string_view text, std::size_t& at);

// Appends the UTF-8 form of `c`.
void appendUtf8(std::string& text, char32_t c);

// The lower-case form used to compare text without regard to case: ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic letters. No letter outside
// ASCII folds into ASCII, so an ASCII prefix range stays a superset.
char32_t foldCase(char32_t c);

// The ASCII lower-case form (what SQLite's NOCASE compares).
std::string asciiLower(std::string_view text);

bool isAscii(std::string_view text);

} // namespace qelm::dao::detail
