// Placeholders become $n only outside quotes and comments, and values reach
// PostgreSQL as the text it parses back to the same value.
#include "statementtext.h"

#include <authoring/authoringerror.h>

#include <gtest/gtest.h>

namespace qelm::authoring {
namespace {

// Each case lists the input, the expected rewrite and the count. Placeholders inside quotes, a
// doubled quote, a double-quoted name, a line comment and a block comment are kept, while bare
// ones are numbered from left to right.
TEST(AuthoringPlaceholders, OnlyOutsideQuotesAndComments) {
    struct Case {
        const char* sql;
        const char* expected;
        int count;
    };
    const Case cases[] = {
        {"Update arquivos set PDFConvert = '1' where ID=?", "Update arquivos set PDFConvert = '1' where ID=$1", 1},
        {"SELECT ?, ?,?", "SELECT $1, $2,$3", 3},
        {"SELECT '?', ?", "SELECT '?', $1", 1},
        {"SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1", 1}, // a doubled quote stays inside the literal
        {"SELECT \"a?\" FROM t WHERE x = ?", "SELECT \"a?\" FROM t WHERE x = $1", 1},
        {"SELECT ? -- why?\n, ?", "SELECT $1 -- why?\n, $2", 2},
        {"SELECT /* ? */ ?", "SELECT /* ? */ $1", 1},
        {"SELECT 'open ?", "SELECT 'open ?", 0}, // an open literal runs to the end
        {"Select * from arquivos WHERE PDFConvert='0'", "Select * from arquivos WHERE PDFConvert='0'", 0},
    };
    for (const Case& c : cases) {
        // count starts at -1 so the test shows that the function sets it, even to 0.
        int count = -1;
        EXPECT_EQ(numberedPlaceholders(c.sql, count), c.expected) << c.sql;
        EXPECT_EQ(count, c.count) << c.sql;
    }
}

TEST(AuthoringParameterText, ValuesAsPostgresReadsThem) {
    EXPECT_EQ(parameterText(com::Variant(std::int32_t(-42))), "-42");
    // A 16-bit value is written as plain decimal, like the wider integers.
    EXPECT_EQ(parameterText(com::Variant(std::int16_t(7))), "7");
    EXPECT_EQ(parameterText(com::Variant(true)), "-1");
    EXPECT_EQ(parameterText(com::Variant(false)), "0");
    // The double is compared after parsing it back, since %.17g writes 0.1 as 0.10000000000000001.
    EXPECT_EQ(std::stod(*parameterText(com::Variant(0.1))), 0.1);
    // Strings pass through with their quotes and comment markers unchanged.
    EXPECT_EQ(parameterText(com::Variant("O'Brien; --")), "O'Brien; --");
    EXPECT_FALSE(parameterText(com::Variant::null()));
    // A default Variant also gives nullopt.
    EXPECT_FALSE(parameterText(com::Variant()));
    // An array must throw AuthoringError with InvalidArgument; reaching FAIL means the array was
    // accepted.
    try {
        parameterText(com::Variant(com::VariantArray::fromList({1, 2})));
        FAIL() << "an array was bound";
    } catch (const AuthoringError& error) {
        EXPECT_EQ(error.number(), err::InvalidArgument);
    }
}

TEST(AuthoringSecrets, BlanksEveryOccurrence) {
    // Both occurrences are masked, each by eight asterisks whatever the secret's length.
    EXPECT_EQ(withoutSecret("pw tavrok and tavrok.", "tavrok"), "pw ******** and ********.");
    EXPECT_EQ(withoutSecret("nothing here", ""), "nothing here");
}

} // namespace
} // namespace qelm::authoring
