#pragma once

// Reading and writing UTF-8, the form of text inside the programs. Every
// reader of UTF-8 in the system follows one rule for bytes that are not
// UTF-8: each byte that starts no well-formed sequence (a stray continuation
// byte, an overlong form, a surrogate, a value past U+10FFFF, a sequence cut
// short) reads as U+FFFD on its own, so one bad byte never hides the
// characters after it.

#include <cstddef>
#include <string>
#include <string_view>

namespace qelm::text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Bytes (1 to 4) of the well-formed sequence at text[at]; 0 when none starts there.
std::size_t sequenceLength(std::string_view text, std::size_t at);

// Reads the character at text[at] and moves past it (one byte for U+FFFD read from a bad byte).
char32_t nextCharacter(std::string_view text, std::size_t& at);

// Appends the UTF-8 form of c; U+FFFD for a surrogate or a value past U+10FFFF.
void appendUtf8(std::string& out, char32_t c);

bool isWellFormedUtf8(std::string_view text);

// UTF-16BE with its byte order mark (the form of PDF text strings outside page
// content); a byte that is not UTF-8 becomes U+FFFD.
std::string toUtf16BigEndian(std::string_view utf8);

// Characters in the text, a bad byte counting as one.
std::size_t characterCount(std::string_view text);

// Byte offset of the character after the first `count` (the size when the text is shorter).
std::size_t byteOffset(std::string_view text, std::size_t count);

} // namespace qelm::text
