#pragma once

// Prices as a Brazilian reader writes them: decimal comma, two decimals and a
// point between thousands ("1.234,50"), whatever the process's locale.

#include <string>

namespace qelm::text {

// The money form of a number. The number is first read as its decimal text of
// 15 significant digits (what a double holds for certain, and what the engine
// and spreadsheets show), so that 2.675, stored as 2.67499999..., is the 2.675
// a reader typed; that decimal is then rounded to cents half away from zero
// (2.675 gives "2,68", -2.675 "-2,68"). A value that rounds to zero has no sign.
// Infinity and NaN, which no price holds, come as "Infinity", "-Infinity", "NaN".
std::string moneyText(double value);

} // namespace qelm::text
