/*
 * Tests the COM Variant and VariantArray types: conversions between kinds, the kind each
 * constructor picks, equality, array bounds and indexing, and copy independence. The conversion
 * test is table-driven. Each Conversion row goes through convert(), which turns either the result
 * or a thrown VariantError into one string, so a single comparison checks both successes and
 * failures. The array tests check the element storage order and the subscript errors, and that a
 * copied Variant array owns separate elements.
 */
#include <com/variant.h>

#include <gtest/gtest.h>

#include "variantprint.h"

#include <functional>

using qelm::com::ArrayBound;
using qelm::com::Variant;
using qelm::com::VariantArray;
using qelm::com::VariantError;
using qelm::com::VarType;

namespace {

// Selects which Variant accessor convert() calls.
enum class To { Integer, Long, Double, String, Bool };

// The converted value as text, or "error N".
std::string convert(const Variant& value, To target) {
    // A VariantError from any accessor becomes "error N", so cases expecting failure compare
    // strings just like cases expecting values.
    try {
        switch (target) {
        case To::Integer:
            return std::to_string(value.toInteger());
        case To::Long:
            return std::to_string(value.toLong());
        case To::Double:
            // The Double is wrapped back in a Variant and printed with its own toString, so 3.0
            // reads "3" as the table expects rather than std::to_string's "3.000000".
            return Variant(value.toDouble()).toString();
        case To::String:
            return value.toString();
        case To::Bool:
            // Lower-case "true"/"false" keeps the C++ bool result apart from the Variant's own
            // text form "True".
            return value.toBool() ? "true" : "false";
        }
    } catch (const VariantError& error) {
        return "error " + std::to_string(error.number());
    }
    // Reached only for a value outside the five enumerators; the switch has no default, so a
    // missing case can still be warned about.
    return "?";
}

// One table row: `what` is streamed after a failed check to name the case.
struct Conversion {
    const char* what;
    Variant input;
    To target;
    const char* expected;
};

} // namespace

// Errors in the table follow the case labels: 13 where no number can be made, 6 past a type's
// range; halves round to even, so 1.5 gives 2 and 2.5 gives 2.
TEST(ComVariant, ConvertsWithTheAutomationRules) {
    const Conversion cases[] = {
        {"numeric text", "12", To::Long, "12"},
        {"blanks around numeric text", "  12 ", To::Long, "12"},
        {"decimal text", "2.25", To::Double, "2.25"},
        {"half rounds to even (up)", "1.5", To::Long, "2"},
        {"half rounds to even (down)", "2.5", To::Integer, "2"},
        {"negative text", "-7", To::Integer, "-7"},
        {"text that is no number", "abc", To::Long, "error 13"},
        {"empty text is no number", "", To::Long, "error 13"},
        {"text past Integer", "40000", To::Integer, "error 6"},
        {"same text as Long", "40000", To::Long, "40000"},
        {"Long past Integer", std::int32_t(70000), To::Integer, "error 6"},
        {"Double past Long", 3e10, To::Long, "error 6"},
        {"Boolean true as Long", true, To::Long, "-1"},
        {"Boolean true as Integer", true, To::Integer, "-1"},
        {"Boolean false as Double", false, To::Double, "0"},
        {"Boolean as text", true, To::String, "True"},
        {"VARIANT_TRUE is a Boolean", Variant(qelm::com::VARIANT_TRUE), To::String, "True"},
        {"Empty as number", Variant(), To::Long, "0"},
        {"Empty as text", Variant(), To::String, ""},
        {"Null as number", Variant::null(), To::Long, "error 13"},
        {"Null as text", Variant::null(), To::String, "error 13"},
        {"Null as Boolean", Variant::null(), To::Bool, "error 13"},
        {"text True", "True", To::Bool, "true"},
        {"text false in any case", "fALSE", To::Bool, "false"},
        {"numeric text as Boolean", "-1", To::Bool, "true"},
        {"zero as Boolean", std::int32_t(0), To::Bool, "false"},
        {"text as Boolean", "abc", To::Bool, "error 13"},
        {"whole Double as text", 3.0, To::String, "3"},
        {"fraction as text", 0.1, To::String, "0.1"},
        {"Integer as text", std::int16_t(-5), To::String, "-5"},
        {"array as number", VariantArray::fromList({1, 2}), To::Long, "error 13"},
        {"array as text", VariantArray::fromList({1, 2}), To::String, "error 13"},
    };
    // EXPECT_EQ does not stop the loop, so every row runs and each failure carries its label.
    for (const Conversion& c : cases)
        EXPECT_EQ(convert(c.input, c.target), c.expected) << c.what;
}

TEST(ComVariant, KindsAndEquality) {
    // The kind follows the C++ argument type: int16_t makes Integer, int makes Long.
    EXPECT_EQ(Variant(std::int16_t(1)).type(), VarType::Integer);
    EXPECT_EQ(Variant(1).type(), VarType::Long);
    EXPECT_EQ(Variant(1.0).type(), VarType::Double);
    EXPECT_EQ(Variant("a").type(), VarType::String);
    EXPECT_EQ(Variant(qelm::com::VARIANT_FALSE).type(), VarType::Boolean);
    EXPECT_TRUE(Variant::missing().isMissing());
    EXPECT_TRUE(Variant::null().isNull());
    // Equal only within one kind: Long 1 is not Integer 1.
    EXPECT_NE(Variant(1), Variant(std::int16_t(1)));
    EXPECT_EQ(Variant("x"), Variant(std::string("x")));
}

TEST(ComVariantArray, HonoursLowerBoundsAndDimensions) {
    // Each bound is a lower bound and a count: {1, 2} spans 1..2, {0, 3} spans 0..2, giving 2 × 3
    // = 6 elements.
    VariantArray grid({ArrayBound{1, 2}, ArrayBound{0, 3}});
    EXPECT_EQ(grid.dimensions(), 2u);
    EXPECT_EQ(grid.size(), 6u);
    EXPECT_EQ(grid.lowerBound(0), 1);
    EXPECT_EQ(grid.upperBound(0), 2);
    EXPECT_EQ(grid.lowerBound(1), 0);
    EXPECT_EQ(grid.upperBound(1), 2);
    for (std::int32_t row = 1; row <= 2; ++row)
        for (std::int32_t column = 0; column <= 2; ++column)
            grid.at({row, column}) = row * 10 + column;
    EXPECT_EQ(grid.at({2, 1}).toLong(), 21);
    // Storage order: the first index varies fastest.
    EXPECT_EQ(grid.elements()[1].toLong(), 20);
    // With rows 1..2 varying fastest, offset is (row − 1) + 2 × column: (2,0) is 1 holding 20,
    // (1,1) is 2 holding 11.
    EXPECT_EQ(grid.elements()[2].toLong(), 11);

    // Yields the thrown error number, or 0 when the access does not throw, so a missing error
    // fails the comparison with 9.
    auto subscriptError = [](const std::function<void()>& access) {
        try {
            access();
        } catch (const VariantError& error) {
            return error.number();
        }
        return 0;
    };
    EXPECT_EQ(subscriptError([&] { grid.at({0, 0}); }), 9) << "below the lower bound";
    EXPECT_EQ(subscriptError([&] { grid.at({1, 3}); }), 9) << "past the upper bound";
    EXPECT_EQ(subscriptError([&] { grid.at({1}); }), 9) << "too few indexes";
    // Dimensions are numbered from 0, so 2 names a third dimension this grid lacks.
    EXPECT_EQ(subscriptError([&] { grid.lowerBound(2); }), 9) << "no third dimension";
}

TEST(ComVariantArray, CopiesOwnTheirElements) {
    // The second argument sets the lower bound, so "a" sits at index 1.
    Variant original = VariantArray::fromList({"a", "b"}, 1);
    Variant copy = original;
    // Writing through the copy must leave the original's element untouched.
    copy.array().at({1}) = "changed";
    EXPECT_EQ(original.array().at({1}).toString(), "a");
    EXPECT_EQ(copy.array().at({1}).toString(), "changed");
    EXPECT_EQ(original.array().lowerBound(0), 1);
    EXPECT_NE(original, copy);
    copy.array().at({1}) = "a";
    // Equality compares elements, so restoring "a" makes the two equal again.
    EXPECT_EQ(original, copy);
}
