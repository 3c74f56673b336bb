#pragma once

// Letter case. The ASCII forms are for names of the machine (SQL words,
// registry keys, options, file types); the accent-aware forms are for the
// catalogue's text, which the engine compares without regard to case.

#include <string>
#include <string_view>

namespace qelm::text {

char asciiLowerCase(char c);
char asciiUpperCase(char c);
// Only A-Z and a-z change; every other byte stays as it is.
std::string asciiLowerCase(std::string_view text);
std::string asciiUpperCase(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool isAscii(std::string_view text);

// The case pairs of ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic
// (Ÿ and ÿ among them); other characters have no other case here. No letter
// outside ASCII maps into ASCII, so an ASCII prefix of a folded text is the
// folded ASCII prefix of the text. The lower case is the engine's folding.
char32_t lowerCase(char32_t c);
char32_t upperCase(char32_t c);
// UTF-8 with its letters changed; every other byte, bad bytes included, stays as it is.
std::string lowerCase(std::string_view utf8);
std::string upperCase(std::string_view utf8);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace qelm::text
