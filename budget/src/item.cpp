/*
 * Parses and formats the numbers a user types and sees. Quantities and BDI rates in Brazilian form
 * go through readBrazilianDecimal, and each failing status becomes a BudgetError naming the field,
 * the text cut to 40 characters, and an example or the maximum. Formatting uses brazilianDecimal,
 * and money uses viewer::centsText.
 */
#include <budget/item.h>

#include <budget/error.h>

#include <viewer/moneytext.h>

namespace qelm::budget {

namespace {

// Longer text is cut to 40 characters and marked with "...".
std::string quoted(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    return "\"" + std::string(text.substr(0, kLongest)) + (text.size() > kLongest ? "...\"" : "\"");
}

std::int64_t parseOrThrow(std::string_view text, int places, std::int64_t max, const std::string& what,
                          const std::string& example, const std::string& maxText) {
    const DecimalReading reading = readBrazilianDecimal(text, places, max);
    switch (reading.status) {
    case DecimalReading::Status::Ok:
        return reading.value;
    case DecimalReading::Status::Empty:
        throw BudgetError(what + " está vazia");
    case DecimalReading::Status::Negative:
        throw BudgetError(what + " " + quoted(text) + " é negativa");
    case DecimalReading::Status::TooManyPlaces:
        throw BudgetError(what + " " + quoted(text) + " tem mais de " + std::to_string(places) + " casas decimais");
    case DecimalReading::Status::TooLarge:
        throw BudgetError(what + " " + quoted(text) + " é grande demais (o máximo é " + maxText + ")");
    // NotANumber breaks out to the throw after the switch, which also serves any status not listed
    // here.
    case DecimalReading::Status::NotANumber:
        break;
    }
    throw BudgetError(what + " " + quoted(text) + " não é um número (escreva, por exemplo, " + example + ")");
}

} // namespace

std::int64_t parseQuantity(std::string_view text) {
    return parseOrThrow(text, kQuantityPlaces, kMaxQuantity, "a quantidade", "1.234,5", quantityText(kMaxQuantity));
}

// Drops all trailing zero decimals, so whole quantities show no comma.
std::string quantityText(std::int64_t quantity) {
    return brazilianDecimal(quantity, kQuantityPlaces, 0);
}

std::int64_t parseRate(std::string_view text) {
    return parseOrThrow(text, kRatePlaces, kMaxRate, "a taxa de BDI", "25 ou 25,5", rateText(kMaxRate));
}

std::string rateText(std::int64_t rate) {
    // Always shows kRatePlaces decimals; with two places, 2550 gives "25,50 %".
    return brazilianDecimal(rate, kRatePlaces, kRatePlaces) + " %";
}

std::string moneyLabel(Cents cents) {
    return "R$ " + viewer::centsText(cents);
}

} // namespace qelm::budget
