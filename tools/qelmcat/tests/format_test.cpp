// CSV reading and writing and UTF-8 checks.
#include <qelmcat/csv.h>
#include <qelmcat/error.h>
#include <qelmcat/text.h>

#include <gtest/gtest.h>

namespace qelm::qelmcat {
namespace {

using Cells = std::vector<std::string>;

// One parse case: the input text, the cells expected in each record, and the line on which each
// record starts. The lines vector must be as long as records, because the loop reads c.lines[i]
// for every parsed record.
struct GoodCsv {
    const char* what;
    std::string text;
    std::vector<Cells> records;
    std::vector<std::size_t> lines;
};

TEST(QelmcatCsvParse, ReadsWhatRfc4180Writes) {
    const std::vector<GoodCsv> cases = {
        {"LF records", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"CRLF records, no final break", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"lone CR ends a record", "a\r1\r", {{"a"}, {"1"}}, {1, 2}},
        {"empty cells", ",\n,x\n", {{"", ""}, {"", "x"}}, {1, 2}},
        {"quoted comma and doubled quote", "\"a,b\",\"say \"\"oi\"\"\"\n", {{"a,b", "say \"oi\""}}, {1}},
        {"quoted empty cell", "\"\",x\n", {{"", "x"}}, {1}},
        {"line breaks inside quotes count lines",
         "\"l1\nl2\r\nl3\",x\ny,z\n",
         {{"l1\nl2\r\nl3", "x"}, {"y", "z"}},
         {1, 4}},
        {"byte order mark skipped",
         "\xEF\xBB\xBF"
         "codigo\nM01\n",
         {{"codigo"}, {"M01"}},
         {1, 2}},
        {"accents kept as UTF-8", "Fundações,m²\n", {{"Fundações", "m²"}}, {1}},
        {"empty text has no records", "", {}, {}},
    };
    for (const GoodCsv& c : cases) {
        // Labels every failure below with the case name, so a failing entry can be found in the
        // table.
        SCOPED_TRACE(c.what);
        std::vector<CsvRecord> records = parseCsv(c.text);
        ASSERT_EQ(records.size(), c.records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].cells, c.records[i]);
            EXPECT_EQ(records[i].line, c.lines[i]);
        }
    }
}

// One rejected input: why it is wrong, the text, and a fragment that the error message must
// contain.
struct BadCsv {
    const char* why;
    std::string text;
    std::string message;
};

TEST(QelmcatCsvParse, RefusesMalformedTextNamingTheLine) {
    // The NUL case builds its string with an explicit length of 6, because a plain literal would
    // end at the embedded zero; the case expects a NUL to be reported as invalid UTF-8.
    const std::vector<BadCsv> cases = {
        // RFC 4180 allows quotes only around a whole cell.
        {"quote inside an unquoted cell", "a,b\nx\"y,2\n", "linha 2: aspas dentro de uma célula"},
        {"text after a closing quote", "a\n\"x\"y\n", "linha 2: texto depois das aspas que fecham"},
        // The record's first line is the one a person looks for.
        {"quoted cell never closed", "a\n\"open\nmore\n", "linha 2: uma célula entre aspas não foi fechada"},
        {"bytes that are not UTF-8", "a\nok\nJos\xE9\n", "linha 3: a célula 1 não é texto UTF-8 válido"},
        {"overlong UTF-8 form", "a\n\xC0\xAF\n", "linha 2: a célula 1 não é texto UTF-8 válido"},
        {"NUL character", std::string("a\nx\0y\n", 6), "linha 2: a célula 1 não é texto UTF-8 válido"},
    };
    for (const BadCsv& c : cases) {
        SCOPED_TRACE(c.why);
        // Only CatalogueError is caught here, so any other exception leaves the test, and gtest
        // reports it as a failure.
        try {
            parseCsv(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const CatalogueError& error) {
            // Matching with find lets the message carry extra text around the expected fragment;
            // the full message is printed when it is absent.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// Plain and empty cells come back unquoted. A comma or a quote makes the cell quoted, and each
// inner quote is doubled, so one trailing quote becomes three quotes before the closing one.
TEST(QelmcatCsvCell, QuotesOnlyWhatNeedsItAndReadsBack) {
    EXPECT_EQ(csvCell("plain text"), "plain text");
    EXPECT_EQ(csvCell(""), "");
    EXPECT_EQ(csvCell("a,b"), "\"a,b\"");
    EXPECT_EQ(csvCell("3 x 2 1/2\""), "\"3 x 2 1/2\"\"\"");
    // The cells are joined into one line and parsed back. This checks that a CRLF inside a cell, a
    // lone quote, a comma and surrounding spaces all survive a write followed by a read unchanged.
    const Cells cells = {"x\r\ny", "\"", ",", "Ø 1/2\"", "  spaced  "};
    std::string line;
    for (const std::string& cell : cells)
        line += (line.empty() ? "" : ",") + csvCell(cell);
    std::vector<CsvRecord> records = parseCsv(line + "\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].cells, cells);
}

TEST(QelmcatText, Utf8Validity) {
    // This string mixes two-, three- and four-byte sequences, so a check that only handled short
    // forms would fail here.
    EXPECT_TRUE(isValidUtf8("Serviços – ÇÃÕ € 😀"));
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));     // a surrogate
    EXPECT_FALSE(isValidUtf8("\xF4\x90\x80\x80")); // past U+10FFFF
    EXPECT_FALSE(isValidUtf8("\xE2\x82"));         // cut short
}

} // namespace
} // namespace qelm::qelmcat
