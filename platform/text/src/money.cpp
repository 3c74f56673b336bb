#include <text/money.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace qelm::text {

namespace {

constexpr int kSignificantDigits = 15;

// Adds one to a text of decimal digits.
void increment(std::string& digits) {
    for (auto at = digits.rbegin(); at != digits.rend(); ++at) {
        if (*at != '9') {
            ++*at;
            return;
        }
        *at = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The digits of |value| * 100 rounded half away from zero, taking |value| as its
// decimal text of 15 significant digits.
std::string roundedCentDigits(double value) {
    char buffer[48];
    // "d.dddddddddddddde+XX": std::to_chars writes it the same in every locale.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                                       kSignificantDigits - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const std::size_t mark = text.find('e');
    std::string significand;
    for (char c : text.substr(0, mark))
        if (c != '.')
            significand += c;
    const int exponent = std::atoi(std::string(text.substr(mark + 1)).c_str());
    // The significand reads 0.ddd... times 10^(exponent + 1); cents have two more places.
    const long long centDigits = exponent + 1 + 2;
    if (centDigits < 0)
        return "0";
    std::string cents =
        significand.substr(0, static_cast<std::size_t>(std::min<long long>(centDigits, kSignificantDigits)));
    if (centDigits > kSignificantDigits)
        cents.append(static_cast<std::size_t>(centDigits - kSignificantDigits), '0');
    const char next = centDigits < kSignificantDigits ? significand[static_cast<std::size_t>(centDigits)] : '0';
    if (cents.empty())
        cents = "0";
    if (next >= '5')
        increment(cents);
    return cents;
}

std::string withThousandsPoints(const std::string& digits) {
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += '.';
        grouped += digits[i];
    }
    return grouped;
}

// The money form of a text of cent digits (leading zeros allowed) and its sign.
std::string centDigitsText(std::string cents, bool negative) {
    const std::size_t first = cents.find_first_not_of('0');
    const bool zero = first == std::string::npos;
    cents = zero ? "0" : cents.substr(first);
    if (cents.size() < 3)
        cents.insert(0, 3 - cents.size(), '0');
    const std::string units = cents.substr(0, cents.size() - 2);
    return (negative && !zero ? "-" : "") + withThousandsPoints(units) + ',' + cents.substr(cents.size() - 2);
}

} // namespace

std::string moneyText(double value) {
    if (!std::isfinite(value)) {
        char buffer[8];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, written.ptr);
    }
    return centDigitsText(roundedCentDigits(value), value < 0);
}

std::optional<std::int64_t> roundedCents(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    const std::string digits = roundedCentDigits(value);
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (ec != std::errc() || end != digits.data() + digits.size() ||
        magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    const auto cents = static_cast<std::int64_t>(magnitude);
    return value < 0 ? -cents : cents;
}

std::string centsText(std::int64_t cents) {
    // The magnitude of the most negative value does not fit its own type.
    const std::uint64_t magnitude =
        cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    return centDigitsText(std::to_string(magnitude), cents < 0);
}

} // namespace qelm::text
