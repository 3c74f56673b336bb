/*
 * Formats money for the pages: finite numbers go to the shared money formatter, and record values
 * become price text according to their type.
 */
#include <viewer/moneytext.h>

#include <text/money.h>

#include <cmath>

namespace qelm::viewer {

std::string moneyText(double value) {
    // NaN and infinities skip the money formatter and print as the Variant's own text.
    if (!std::isfinite(value))
        return com::Variant(value).toString();
    return qelm::text::moneyText(value);
}

std::optional<std::int64_t> roundedCents(double value) {
    return qelm::text::roundedCents(value);
}

std::string centsText(std::int64_t cents) {
    return qelm::text::centsText(cents);
}

std::string priceText(const com::Variant& value) {
    switch (value.type()) {
    // Null and empty fields give a blank cell; numeric types become money text, and any other type
    // prints as its own text.
    case com::VarType::Null:
    case com::VarType::Empty:
        return {};
    case com::VarType::Integer:
    case com::VarType::Long:
    case com::VarType::Double:
        return moneyText(value.toDouble());
    default:
        return value.toString();
    }
}

} // namespace qelm::viewer
