// Prices in the money form a Brazilian reader expects, on every page that shows them.
#include <viewer/moneytext.h>

#include <testsupport/missingtool.h>
#include <testsupport/programrun.h>
#include <testsupport/scopedenv.h>
#include <testsupport/tempdir.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace qelm::viewer {
namespace {

struct MoneyCase {
    double value;
    const char* text;
    const char* why;
};

const std::vector<MoneyCase> kMoneyCases = {
    {173.4, "173,40", "one decimal gets its second"},
    {204.61, "204,61", "two decimals as they are"},
    {0.0, "0,00", "zero"},
    {-0.0, "0,00", "negative zero has no sign"},
    {0.5, "0,50", "below one"},
    {7.0, "7,00", "whole number"},
    {999.99, "999,99", "largest without a thousands point"},
    {1000.0, "1.000,00", "first thousands point"},
    {1234.5, "1.234,50", "thousands and a decimal"},
    {999999.995, "1.000.000,00", "rounding carries into a new group"},
    {1234567.891, "1.234.567,89", "millions"},
    {-12.5, "-12,50", "negative"},
    {-1234.5, "-1.234,50", "negative with thousands"},
    {2.675, "2,68", "stored as 2.67499999..., read as the 2.675 typed: half up"},
    {-2.675, "-2,68", "half away from zero, below zero too"},
    {1.005, "1,01", "stored as 1.00499999..."},
    {0.125, "0,13", "an exact half"},
    {0.124999, "0,12", "just below a half"},
    {0.1 + 0.2, "0,30", "floating error below the fifteenth digit"},
    {0.005, "0,01", "the smallest value that rounds up to a cent"},
    {0.0049, "0,00", "rounds down to zero"},
    {-0.004, "0,00", "rounds to zero: no sign"},
    {1e-300, "0,00", "tiny"},
    {1e12, "1.000.000.000.000,00", "a trillion"},
    {1e20, "100.000.000.000.000.000.000,00", "past fifteen digits: zeros, no exponent"},
    {123456789012.345, "123.456.789.012,35", "fifteen significant digits"},
};

TEST(MoneyText, NumbersInTheMoneyForm) {
    for (const MoneyCase& c : kMoneyCases)
        EXPECT_EQ(moneyText(c.value), c.text) << c.why << " (" << c.value << ")";
}

// Whole cents as the budget counts them: the same rounding as the money form, and the same form.
TEST(MoneyText, CentsAgreeWithTheMoneyForm) {
    for (const MoneyCase& c : kMoneyCases) {
        const std::optional<std::int64_t> cents = roundedCents(c.value);
        if (std::fabs(c.value) >= 1e17) {
            EXPECT_FALSE(cents) << c.why << ": beyond 64 bits of cents";
            continue;
        }
        ASSERT_TRUE(cents) << c.why;
        EXPECT_EQ(centsText(*cents), c.text) << c.why << " (" << *cents << ")";
    }
    EXPECT_EQ(centsText(-5), "-0,05");
    EXPECT_EQ(centsText(std::numeric_limits<std::int64_t>::min()), "-92.233.720.368.547.758,08");
    EXPECT_FALSE(roundedCents(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(roundedCents(std::numeric_limits<double>::infinity()));
}

TEST(MoneyText, PriceColumnValues) {
    const struct {
        com::Variant value;
        const char* text;
        const char* why;
    } cases[] = {
        {com::Variant(173.4), "173,40", "a number"},
        {com::Variant(std::int32_t{1500}), "1.500,00", "a whole number as the engine reads an integer"},
        {com::Variant(std::int16_t{-3}), "-3,00", "a small integer"},
        {com::Variant("45,20"), "45,20", "text is shown as stored"},
        {com::Variant("a combinar"), "a combinar", "text that is no number"},
        {com::Variant("1234.5"), "1234.5", "numeric text too is shown as stored"},
        {com::Variant(""), "", "empty text"},
        {com::Variant::null(), "", "Null is an empty cell"},
        {com::Variant(), "", "Empty as Null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(priceText(c.value), c.text) << c.why;
}

TEST(MoneyText, NonFiniteNumbersKeepTheEngineText) {
    EXPECT_EQ(moneyText(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(moneyText(-std::numeric_limits<double>::infinity()), "-inf");
}

// A locale of the process (the viewer's toolkit takes the user's) changes nothing.
TEST(MoneyText, TheLocaleChangesNothing) {
    qelm::testing::TempDir locales;
    const qelm::testing::ProgramRun built = qelm::testing::runProgram(
        "localedef", {"-i", "pt_BR", "-f", "UTF-8", (locales.path() / "pt_BR.UTF-8").string()});
    qelm::testing::ScopedEnv path("LOCPATH", locales.path().string());
    if (!std::setlocale(LC_ALL, "pt_BR.UTF-8"))
        QELM_MISSING_TOOL("the pt_BR locale source of localedef", "locales") << " (localedef: " << built.err << ")";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the locale in use writes a decimal comma";
    for (const MoneyCase& c : kMoneyCases)
        EXPECT_EQ(moneyText(c.value), c.text) << c.why;
    std::setlocale(LC_ALL, "C");
}

} // namespace
} // namespace qelm::viewer
