/*
 * Converts between fixed-point integers (a value times 10^places) and two text forms: Brazilian
 * input with thousands points and a decimal comma, and a canonical storage form with plain digits
 * and a decimal point. Both readers share scaled, which rebuilds the number from its digits and
 * checks the maximum in 128-bit arithmetic. The writers drop trailing zero decimals, and
 * roundedQuotient divides rounding halves up.
 */
#include <budget/decimal.h>

#include <cctype>

namespace qelm::budget {

namespace {

// Fits an int64 for places up to 18.
std::int64_t powerOfTen(int places) {
    std::int64_t result = 1;
    for (int i = 0; i < places; ++i)
        result *= 10;
    return result;
}

// Trims only spaces and tabs.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// An empty part counts as not digits, so ",5" or "1,": an empty whole or decimal part is rejected.
bool allDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The whole part without its thousands points: "1.234.567" or "1234567"; nullopt when the points
// do not stand between groups of three digits.
std::optional<std::string> wholeDigits(std::string_view text) {
    if (text.find('.') == std::string_view::npos)
        return allDigits(text) ? std::optional<std::string>(text) : std::nullopt;
    std::string digits;
    std::size_t start = 0;
    // The first group may have one to three digits and each later group exactly three: "1.234.567"
    // gives "1234567", while "12.34" and "1234.567" give nullopt.
    for (bool first = true;; first = false) {
        const std::size_t point = text.find('.', start);
        const std::string_view group = text.substr(start, point == std::string_view::npos ? text.npos : point - start);
        if (!allDigits(group) || (first ? group.size() > 3 : group.size() != 3))
            return std::nullopt;
        digits += group;
        if (point == std::string_view::npos)
            return digits;
        start = point + 1;
    }
}

// Digits of a whole part and of decimals as one number of 10^-places units, or TooLarge.
DecimalReading scaled(const std::string& whole, std::string_view decimals, int places, std::int64_t max) {
    // Leading zeros are dropped before counting, so "000123" counts as three digits.
    const std::size_t first = whole.find_first_not_of('0');
    const std::string significant = first == std::string::npos ? "" : whole.substr(first);
    // Nineteen digits overflow before the check below could see them.
    if (significant.size() > 18)
        return {DecimalReading::Status::TooLarge, 0};
    std::int64_t value = 0;
    for (char c : significant)
        value = value * 10 + (c - '0');
    std::int64_t fraction = 0;
    // The decimals are padded with zeros to places; callers ensure there are no more than places
    // of them. With places 3, "12" and "5" give 12 * 1000 + 500 = 12500.
    for (int i = 0; i < places; ++i)
        fraction = fraction * 10 + (static_cast<std::size_t>(i) < decimals.size() ? decimals[i] - '0' : 0);
    // 128 bits because value times 10^places can exceed an int64 before the comparison with max.
    const __int128 total = static_cast<__int128>(value) * powerOfTen(places) + fraction;
    if (total > max)
        return {DecimalReading::Status::TooLarge, 0};
    return {DecimalReading::Status::Ok, static_cast<std::int64_t>(total)};
}

} // namespace

// Trailing zero decimals are removed before the places check, so "1,2500" with 2 places is
// accepted as 125; "1.234,5" with 2 places reads as 123450. The sign check comes before the places
// check.
DecimalReading readBrazilianDecimal(std::string_view text, int places, std::int64_t max) {
    text = trimmed(text);
    if (text.empty())
        return {DecimalReading::Status::Empty, 0};
    bool negative = false;
    if (text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    const std::size_t comma = text.find(',');
    const std::string_view wholeText = text.substr(0, comma);
    const std::string_view decimals = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    const std::optional<std::string> whole = wholeDigits(wholeText);
    if (!whole || (comma != std::string_view::npos && !allDigits(decimals)))
        return {DecimalReading::Status::NotANumber, 0};
    // Any non-zero digit after a minus sign, as in "-1" or "-0,5", gives Negative.
    if (negative) {
        // "-0" and "-0,00" are zero, which is no negative quantity.
        if (whole->find_first_not_of('0') != std::string::npos || decimals.find_first_not_of('0') != decimals.npos)
            return {DecimalReading::Status::Negative, 0};
    }
    std::string_view kept = decimals;
    while (!kept.empty() && kept.back() == '0')
        kept.remove_suffix(1);
    if (kept.size() > static_cast<std::size_t>(places))
        return {DecimalReading::Status::TooManyPlaces, 0};
    return scaled(*whole, kept, places, max);
}

// Inverse of readCanonicalDecimal for non-negative values: 123450 with 2 places gives "1234" and
// "50", trimmed to "1234.5"; 7 gives "0.07"; 500 gives "5".
std::string canonicalDecimal(std::int64_t value, int places) {
    const std::int64_t unit = powerOfTen(places);
    std::string text = std::to_string(value / unit);
    std::string fraction = std::to_string(value % unit);
    fraction.insert(0, static_cast<std::size_t>(places) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? text : text + '.' + fraction;
}

// Accepts no sign, spaces or thousands points. "5." and ".5" fail because one side is empty, and
// more than places decimals is refused rather than cut.
std::optional<std::int64_t> readCanonicalDecimal(std::string_view text, int places, std::int64_t max) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (!allDigits(whole) || (point != std::string_view::npos && !allDigits(decimals)) ||
        decimals.size() > static_cast<std::size_t>(places))
        return std::nullopt;
    const DecimalReading reading = scaled(std::string(whole), decimals, places, max);
    if (reading.status != DecimalReading::Status::Ok)
        return std::nullopt;
    return reading.value;
}

// minPlaces keeps that many decimals even when zero: 123456789 with places 2 and minPlaces 0 gives
// "1.234.567,89"; 2500 with places 2 and minPlaces 2 gives "25,00".
std::string brazilianDecimal(std::int64_t value, int places, int minPlaces) {
    const std::int64_t unit = powerOfTen(places);
    const std::string digits = std::to_string(value / unit);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A point goes before each digit that leaves a multiple of three digits to its right.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += '.';
        grouped += digits[i];
    }
    std::string fraction = std::to_string(value % unit);
    fraction.insert(0, static_cast<std::size_t>(places) - fraction.size(), '0');
    while (fraction.size() > static_cast<std::size_t>(minPlaces) && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? grouped : grouped + ',' + fraction;
}

// For a positive denominator and a non-negative numerator, this is n/d rounded half up: 7/2 gives
// (14 + 2) / 4 = 4, and 5/4 gives (10 + 4) / 8 = 1.
__int128 roundedQuotient(__int128 numerator, __int128 denominator) {
    return (numerator * 2 + denominator) / (denominator * 2);
}

} // namespace qelm::budget
