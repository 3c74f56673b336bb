#pragma once

// Prices as a Brazilian reader writes them: decimal comma, two decimals and a
// point between thousands ("1.234,50"), whatever the process's locale.

#include <com/variant.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qelm::viewer {

// The money form of a number. The number is first read as its decimal text of
// 15 significant digits (what a double holds for certain, and what the engine
// and spreadsheets show), so that 2.675, stored as 2.67499999..., is the 2.675
// a reader typed; that decimal is then rounded to cents half away from zero
// (2.675 gives "2,68", -2.675 "-2,68"). A value that rounds to zero has no sign.
// Infinity and NaN, which no price holds, keep the engine's text.
std::string moneyText(double value);

// A number rounded to whole cents as moneyText rounds it (2.675 gives 268);
// nullopt for infinity, NaN and numbers beyond what 64 bits of cents hold.
std::optional<std::int64_t> roundedCents(double value);

// Whole cents in the money form: 123456 gives "1.234,56", -5 "-0,05".
std::string centsText(std::int64_t cents);

// A price column's value as the pages show it: a number in the money form,
// text as it is stored, Null (and Empty) as the empty text.
std::string priceText(const com::Variant& value);

} // namespace qelm::viewer
