#pragma once

// Exact decimals in whole units of a fixed number of places: money in cents,
// quantities in ten-thousandths, rates in hundredths of a percent. No binary
// floating point takes part in a budget's arithmetic.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qelm::budget {

using Cents = std::int64_t;

// The largest amount of money a budget holds: fifteen digits, what a spreadsheet
// cell keeps exactly (R$ 9.999.999.999.999,99).
inline constexpr Cents kMaxCents = 999'999'999'999'999;

// Places of a quantity (1,2345) and of a rate in percent (25,00 %).
inline constexpr int kQuantityPlaces = 4;
inline constexpr int kRatePlaces = 2;

// A decimal read as written in Brazil ("1.234,5": points between thousands, a
// decimal comma), or the reason it is none. value is in units of 10^-places.
struct DecimalReading {
    enum class Status { Ok, Empty, NotANumber, Negative, TooManyPlaces, TooLarge };
    Status status = Status::Empty;
    std::int64_t value = 0;
};

// Reads text (blanks around it allowed) with at most places decimal places and a
// value no larger than max (in the same units).
DecimalReading readBrazilianDecimal(std::string_view text, int places, std::int64_t max);

// The canonical machine form of the file format: digits, and a point before the
// decimals when there are any ("1234.5", "0.25", "12"). read gives nullopt for
// anything else, more places than allowed, or a value beyond max.
std::string canonicalDecimal(std::int64_t value, int places);
std::optional<std::int64_t> readCanonicalDecimal(std::string_view text, int places, std::int64_t max);

// The Brazilian form with thousands points and at least minPlaces decimals
// ("1.234,5" for places 4 and minPlaces 1; "25,00" for places 2 and minPlaces 2).
std::string brazilianDecimal(std::int64_t value, int places, int minPlaces);

// round-half-up(numerator / denominator) for a non-negative numerator and a positive denominator.
__int128 roundedQuotient(__int128 numerator, __int128 denominator);

} // namespace qelm::budget
