// The pieces of HTTP the server decides itself: byte ranges, dates, gzip,
// content types.

#include <server/byterange.h>
#include <server/contenttype.h>
#include <server/gzip.h>
#include <server/httpdate.h>

#include <zlib.h>

#include <gtest/gtest.h>

#include <string>

namespace qelm::server {
namespace {

// One row of the range table. first and last are compared only when kind is Part, so the other
// rows leave them at zero.
struct RangeCase {
    const char* header;
    std::uint64_t size;
    ByteRange::Kind kind;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

class RangeOf : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeOf, AnswersOneRangeAndSendsTheWholeFileOtherwise) {
    const RangeCase& expected = GetParam();
    ByteRange range = parseRange(expected.header, expected.size);
    EXPECT_EQ(range.kind, expected.kind) << expected.header;
    // Whole and Unsatisfiable carry no bounds that matter, so only Part rows check them.
    if (expected.kind == ByteRange::Kind::Part) {
        EXPECT_EQ(range.first, expected.first) << expected.header;
        EXPECT_EQ(range.last, expected.last) << expected.header;
    }
}

using R = ByteRange::Kind;
// Worked cases on a 1000-byte file: "-100" is a suffix, giving 1000-100 = 900 through 999. An end
// past the file is clamped to 999. A start at 1000 or beyond, or any range on an empty file, is
// unsatisfiable. Surrounding spaces are tolerated. The last row is 2^64, one past the largest
// 64-bit value, and must fall back to Whole rather than wrap.
INSTANTIATE_TEST_SUITE_P(Headers, RangeOf,
                         ::testing::ValuesIn(std::vector<RangeCase>{
                             {"bytes=0-99", 1000, R::Part, 0, 99},
                             {"bytes=100-", 1000, R::Part, 100, 999},
                             {"bytes=-100", 1000, R::Part, 900, 999},
                             {"bytes=-5000", 1000, R::Part, 0, 999}, // more than the file: all of it
                             {"bytes=990-5000", 1000, R::Part, 990, 999},
                             {" bytes=1-1 ", 1000, R::Part, 1, 1},
                             {"bytes=999-999", 1000, R::Part, 999, 999},
                             {"bytes=1000-", 1000, R::Unsatisfiable},
                             {"bytes=5000-6000", 1000, R::Unsatisfiable},
                             {"bytes=-0", 1000, R::Unsatisfiable},
                             {"bytes=0-", 0, R::Unsatisfiable},
                             // not answered with a part: several ranges, other units, nonsense
                             {"bytes=0-1,5-6", 1000, R::Whole},
                             {"items=0-1", 1000, R::Whole},
                             {"bytes=5-1", 1000, R::Whole},
                             {"bytes=a-b", 1000, R::Whole},
                             {"bytes=-", 1000, R::Whole},
                             {"bytes=", 1000, R::Whole},
                             {"bytes=1", 1000, R::Whole},
                             {"bytes=18446744073709551616-", 1000, R::Whole},
                         }));

TEST(HttpDate, WritesTheFixedFormAndReadsAllThree) {
    const std::time_t time = 784111777; // Sun, 06 Nov 1994 08:49:37 GMT
    EXPECT_EQ(formatHttpDate(time), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), time);
    // The three accepted forms are the fixed form, the dashed form with weekday name and two-digit
    // year, and the asctime form with a space-padded day. The rejects cover a non-GMT zone, an
    // unknown month, day 32, hour 25 and trailing text.
    EXPECT_EQ(parseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), time);
    EXPECT_EQ(parseHttpDate("Sun Nov  6 08:49:37 1994"), time);
    EXPECT_EQ(parseHttpDate(formatHttpDate(1700000000)), 1700000000);
    for (const char* bad :
         {"", "yesterday", "Sun, 06 Nov 1994 08:49:37 CET", "Sun, 06 Foo 1994 08:49:37 GMT",
          "Sun, 32 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 25:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT trailing"})
        EXPECT_FALSE(parseHttpDate(bad)) << bad;
}

TEST(LogDate, HasTheCommonLogFormShape) {
    std::string date = formatLogDate(784111777);
    // [06/Nov/1994:08:49:37 +0000] in UTC; the offset follows the machine's zone.
    ASSERT_EQ(date.size(), 28u) << date;
    EXPECT_EQ(date.front(), '[');
    EXPECT_EQ(date.back(), ']');
    EXPECT_EQ(date.substr(3, 5), "/Nov/") << date;
    EXPECT_TRUE(date[22] == '+' || date[22] == '-') << date;
}

TEST(AcceptsGzip, FollowsTheClientsWeights) {
    struct Case {
        const char* header;
        bool gzip;
    };
    // Matching ignores case and accepts x-gzip. Any q of zero refuses. An explicit gzip refusal
    // beats an accepting star. "gzipped" is a different token.
    for (const Case& c : std::vector<Case>{
             {"gzip, deflate, br", true},
             {"deflate, gzip;q=0.5", true},
             {"GZIP", true},
             {"x-gzip", true},
             {"*", true},
             {"", false},
             {"identity", false},
             {"br, deflate", false},
             {"gzip;q=0", false},
             {"gzip; q=0.000", false},
             {"*;q=0", false},
             {"gzip;q=0, *", false}, // gzip itself refused, whatever the star says
             {"gzipped", false},
         })
        EXPECT_EQ(acceptsGzip(c.header), c.gzip) << c.header;
}

TEST(GzipCompress, GivesBytesZlibReadsBack) {
    std::string page;
    for (int i = 0; i < 500; ++i)
        page += "<tr><td class='claro'>01010" + std::to_string(i) + "</td><td>Pre\xe7o</td></tr>\r\n";
    const std::string packed = gzipCompress(page);
    // A gzip member needs at least a 10-byte header and an 8-byte trailer. The 500 near-identical
    // rows must shrink below a quarter of their size.
    ASSERT_GT(packed.size(), 18u);
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x8b);
    EXPECT_LT(packed.size(), page.size() / 4);

    z_stream stream{};
    // 15 window bits plus 16 tells zlib to expect a gzip wrapper rather than a zlib one.
    ASSERT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
    // The output is sized above the page so one Z_FINISH call can finish. The resize then trims to
    // what inflate wrote, taken from avail_out.
    std::string unpacked(page.size() + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(unpacked.data());
    stream.avail_out = static_cast<uInt>(unpacked.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    unpacked.resize(unpacked.size() - stream.avail_out);
    inflateEnd(&stream);
    EXPECT_EQ(unpacked, page);
    // Even empty input yields a full gzip member with its header.
    EXPECT_EQ(gzipCompress("").substr(0, 2), "\x1f\x8b");
}

TEST(ContentTypeOf, NamesTheCdsFilesByExtension) {
    struct Case {
        const char* name;
        const char* type;
    };
    // Extensions match regardless of case. A dot in a folder name, as in "/a.b/README", is not an
    // extension. Names without a known extension fall back to application/octet-stream.
    for (const Case& c : std::vector<Case>{
             {"/arvore/01/010100/et010101.pdf", "application/pdf"},
             {"/arvore/01/010100/ET010101.PDF", "application/pdf"},
             {"/index.html", "text/html; charset=iso-8859-1"},
             {"/flash/navegacao.swf", "text/html; charset=utf-8"},
             {"/imagens/page.gif", "image/gif"},
             {"/imagens/faixa.png", "image/png"},
             {"/_qelm/figura-1.svg", "image/svg+xml"},
             {"/_qelm/qelmserve.js", "text/javascript"},
             {"/a.b/README", "application/octet-stream"},
             {"/setup", "application/octet-stream"},
             {"/halvik.so", "application/octet-stream"},
         })
        EXPECT_EQ(contentTypeOf(c.name), c.type) << c.name;
}

} // namespace
} // namespace qelm::server
