/*
 * Checks Guid::parse and Guid::toString. Parsing works at compile time. A parsed identity splits
 * into data1, data2, data3 and the eight data4 bytes, and prints back unchanged. Case and braces
 * are optional on input, while output is upper case in braces. Every malformed form yields an
 * empty optional.
 */
#include <com/guid.h>
#include <com/unknown.h>

#include <gtest/gtest.h>

using qelm::com::Guid;

// The compiler evaluates this, so parse must be usable in a constant expression. data1 is the
// first eight hex digits read as one 32-bit number.
static_assert(Guid::parse("{00020400-0000-0000-C000-000000000046}")->data1 == 0x00020400,
              "identities parse at compile time");

TEST(ComGuid, RoundTripKeepsEveryField) {
    const char* text = "{856ABDA1-85A9-4D8E-B248-5A107FEE3E38}";
    std::optional<Guid> guid = Guid::parse(text);
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->data1, 0x856ABDA1u);
    EXPECT_EQ(guid->data2, 0x85A9);
    EXPECT_EQ(guid->data3, 0x4D8E);
    // data4[0] is the first byte after the third dash (B2) and data4[7] is the last two digits
    // (38), so the final groups are read byte by byte in text order.
    EXPECT_EQ(guid->data4[0], 0xB2);
    EXPECT_EQ(guid->data4[7], 0x38);
    EXPECT_EQ(guid->toString(), text);
}

TEST(ComGuid, ReadsAnyCaseWithOrWithoutBraces) {
    auto upper = Guid::parse("{0B75207E-8C30-450C-998D-1D31F182F254}");
    auto lower = Guid::parse("0b75207e-8c30-450c-998d-1d31f182f254");
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(*upper, *lower);
    EXPECT_EQ(lower->toString(), "{0B75207E-8C30-450C-998D-1D31F182F254}");
}

TEST(ComGuid, RefusesMalformedText) {
    const char* bad[] = {
        "",                                      // nothing
        "{}",                                    // braces only
        "{0B75207E-8C30-450C-998D-1D31F182F254", // unbalanced brace
        "0B75207E-8C30-450C-998D-1D31F182F254}", // unbalanced brace
        "0B75207E-8C30-450C-998D-1D31F182F25",   // one digit short
        "0B75207E-8C30-450C-998D-1D31F182F2545", // one digit too many
        "0B75207E8C30-450C-998D-1D31F182F2545",  // a dash missing
        "0B75207E-8C30-450C-998D1-D31F182F254",  // dash out of place
        "0B75207G-8C30-450C-998D-1D31F182F254",  // not hexadecimal
        "0B75207E-8C30-450C-998D-1D31F182F25 ",  // blank inside
    };
    // The streamed text names the failing input in the test output, so that even the empty string
    // is identifiable.
    for (const char* text : bad)
        EXPECT_FALSE(Guid::parse(text)) << text;
}
