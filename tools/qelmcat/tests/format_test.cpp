// CSV reading and writing, UTF-8 checks and the document PDFs.
#include <qelmcat/csv.h>
#include <qelmcat/error.h>
#include <qelmcat/pdfwriter.h>
#include <qelmcat/text.h>

#include <gtest/gtest.h>

#include <poppler-document.h>
#include <poppler-page.h>

#include <memory>

#include <regex>

namespace qelm::qelmcat {
namespace {

using Cells = std::vector<std::string>;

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
        SCOPED_TRACE(c.what);
        std::vector<CsvRecord> records = parseCsv(c.text);
        ASSERT_EQ(records.size(), c.records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].cells, c.records[i]);
            EXPECT_EQ(records[i].line, c.lines[i]);
        }
    }
}

struct BadCsv {
    const char* why;
    std::string text;
    std::string message;
};

TEST(QelmcatCsvParse, RefusesMalformedTextNamingTheLine) {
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
        try {
            parseCsv(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const CatalogueError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(QelmcatCsvCell, QuotesOnlyWhatNeedsItAndReadsBack) {
    EXPECT_EQ(csvCell("plain text"), "plain text");
    EXPECT_EQ(csvCell(""), "");
    EXPECT_EQ(csvCell("a,b"), "\"a,b\"");
    EXPECT_EQ(csvCell("3 x 2 1/2\""), "\"3 x 2 1/2\"\"\"");
    const Cells cells = {"x\r\ny", "\"", ",", "Ø 1/2\"", "  spaced  "};
    std::string line;
    for (const std::string& cell : cells)
        line += (line.empty() ? "" : ",") + csvCell(cell);
    std::vector<CsvRecord> records = parseCsv(line + "\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].cells, cells);
}

TEST(QelmcatText, Utf8ValidityAndUtf16) {
    EXPECT_TRUE(isValidUtf8("Serviços – ÇÃÕ € 😀"));
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));     // a surrogate
    EXPECT_FALSE(isValidUtf8("\xF4\x90\x80\x80")); // past U+10FFFF
    EXPECT_FALSE(isValidUtf8("\xE2\x82"));         // cut short
    EXPECT_EQ(toUtf16BigEndian("é"), std::string("\xFE\xFF\x00\xE9", 4));
}

// The byte offsets of the cross-reference table must point at each object.
TEST(QelmcatPdf, CrossReferenceMatchesObjects) {
    std::string pdf = makePdf("Especificação Técnica – Fundações (estacas) \\ tipo A", "Catálogo",
                              {{"Primeira página."}, {"Segunda página."}});
    ASSERT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
    ASSERT_EQ(pdf.substr(pdf.size() - 5), "%%EOF");
    std::smatch startxref;
    ASSERT_TRUE(std::regex_search(pdf, startxref, std::regex("startxref\n(\\d+)\n%%EOF$")));
    std::size_t xref = std::stoul(startxref[1]);
    ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
    std::size_t count = std::stoul(pdf.substr(xref + 7));
    std::size_t entries = pdf.find('\n', xref + 5) + 1;
    for (std::size_t i = 1; i < count; ++i) {
        std::string entry = pdf.substr(entries + 20 * i, 20);
        ASSERT_EQ(entry.substr(10), " 00000 n \n") << i;
        std::size_t offset = std::stoul(entry.substr(0, 10));
        EXPECT_EQ(pdf.compare(offset, std::to_string(i).size() + 6, std::to_string(i) + " 0 obj"), 0) << i;
    }
    std::smatch length;
    ASSERT_TRUE(std::regex_search(pdf, length, std::regex("/Length (\\d+) >>\nstream\n")));
    std::size_t start = static_cast<std::size_t>(length.position(0) + length.length(0));
    EXPECT_EQ(pdf.compare(start + std::stoul(length[1]), 9, "endstream"), 0);
}

TEST(QelmcatPdf, TitleIsWinAnsiWithEscapes) {
    std::string pdf = makePdf("Fundações (estacas) \\ tipo A", "Catálogo");
    EXPECT_NE(pdf.find("/Encoding /WinAnsiEncoding"), std::string::npos);
    EXPECT_NE(pdf.find("/BaseFont /Helvetica"), std::string::npos);
    EXPECT_NE(pdf.find("(Funda\\347\\365es \\(estacas\\) \\\\ tipo A) Tj"), std::string::npos);
    EXPECT_NE(pdf.find("(Cat\\341logo) Tj"), std::string::npos);
}

// Blanks and line breaks as one blank: how lines wrap is the writer's business.
std::string words(std::string_view text) {
    std::string result;
    for (char c : text) {
        bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\f';
        if (blank && (result.empty() || result.back() == ' '))
            continue;
        result += blank ? ' ' : c;
    }
    if (!result.empty() && result.back() == ' ')
        result.pop_back();
    return result;
}

std::vector<std::string> popplerPageTexts(const std::string& pdf) {
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
    std::vector<std::string> pages;
    if (!document)
        return pages;
    for (int i = 0; i < document->pages(); ++i) {
        std::unique_ptr<poppler::page> page(document->create_page(i));
        poppler::byte_array utf8 = page->text(poppler::rectf(), poppler::page::raw_order_layout).to_utf8();
        pages.push_back(words(std::string(utf8.begin(), utf8.end())));
    }
    return pages;
}

// A PDF reader gets back the text as written, accents and signs included, page by page.
TEST(QelmcatPdf, BodyTextComesBackExactlyFromAPdfReader) {
    const std::string first = "Argamassa de cimento e areia no traço 1:3 (em volume), consumo de 0,5 m³ por m² – "
                              "conforme a NBR 6118; barra \\ Ø 10 mm, “aspas”, ¼ e 20 °C.";
    const std::string second = "Impermeabilização com manta asfáltica: Ação, ÇÃO, ôÔ, üÜ, àÀ, ñ, € e …";
    std::string longParagraph;
    for (int i = 0; i < 100; ++i)
        longParagraph += "Linha de texto longo número " + std::to_string(i) + " sobre concreto usinado. ";
    longParagraph.pop_back();
    const std::string pdf = makePdf("Título – Especificação", "Catálogo", {{first, second}, {longParagraph}});

    std::vector<std::string> pages = popplerPageTexts(pdf);
    ASSERT_GE(pages.size(), 3u) << "the long paragraph goes on over another page";
    EXPECT_EQ(pages[0], "Título – Especificação Catálogo " + first + " " + second);
    std::string rest;
    for (std::size_t p = 1; p < pages.size(); ++p)
        rest += (p > 1 ? " " : "") + pages[p];
    EXPECT_EQ(rest, longParagraph);
}

} // namespace
} // namespace qelm::qelmcat
