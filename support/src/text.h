#pragma once

// Text as the class's methods measure it: in characters (text::characterCount),
// UTF-8 being this platform's form of the strings its interface carries.

#include <string>
#include <string_view>

namespace qelm::halvik {

// Positions and lengths the methods keep as Integer stop at this many characters.
inline constexpr std::size_t kIntegerMax = 32767;

// Throws the automation Overflow (6) when a character count does not fit an Integer.
void checkIntegerLength(std::size_t characters);

} // namespace qelm::halvik
