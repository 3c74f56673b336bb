#pragma once

// Text as the class's methods measure it: in characters, UTF-8 being this
// platform's form of the strings its interface carries.

#include <string>
#include <string_view>

namespace qelm::halvik {

// Characters (not bytes) in the text.
std::size_t characterCount(std::string_view text);

// Positions and lengths the methods keep as Integer stop at this many characters.
inline constexpr std::size_t kIntegerMax = 32767;

// Throws the automation Overflow (6) when a character count does not fit an Integer.
void checkIntegerLength(std::size_t characters);

// Upper case, accented letters included, for names compared without regard to case.
std::string upperCase(const std::string& text);

} // namespace qelm::halvik
