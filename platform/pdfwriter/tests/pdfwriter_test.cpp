/*
 * Checks makePdf and makePdfOfPages from their bytes. The cross-reference offsets and one stream
 * length are recomputed by hand, and the escaping of WinAnsi literals is matched as text. Poppler
 * reads the documents back so that their page texts, with blanks folded by words, can be compared
 * with what was written.
 */
#include <pdfwriter/pdfwriter.h>

#include <gtest/gtest.h>

#include <poppler-document.h>
#include <poppler-page.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace qelm::pdfwriter {
namespace {

// The byte offsets of the cross-reference table must point at each object.
TEST(PdfWriter, CrossReferenceMatchesObjects) {
    // The title holds parentheses, a backslash and accented letters, so its escapes change the
    // byte counts that the offsets must follow.
    std::string pdf = makePdf("Especificação Técnica – Fundações (estacas) \\ tipo A", "Catálogo",
                              {{"Primeira página."}, {"Segunda página."}});
    ASSERT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
    ASSERT_EQ(pdf.substr(pdf.size() - 5), "%%EOF");
    std::smatch startxref;
    ASSERT_TRUE(std::regex_search(pdf, startxref, std::regex("startxref\n(\\d+)\n%%EOF$")));
    std::size_t xref = std::stoul(startxref[1]);
    ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
    // The subsection header's count begins seven bytes after xref, past "xref\n0 ", and stoul
    // stops at its line end.
    std::size_t count = std::stoul(pdf.substr(xref + 7));
    std::size_t entries = pdf.find('\n', xref + 5) + 1;
    for (std::size_t i = 1; i < count; ++i) {
        // Every entry is 20 bytes long and entry 0 is the free head, so object i's entry starts at
        // entries + 20 * i.
        std::string entry = pdf.substr(entries + 20 * i, 20);
        ASSERT_EQ(entry.substr(10), " 00000 n \n") << i;
        std::size_t offset = std::stoul(entry.substr(0, 10));
        // The compared length is the digits of i plus six for " 0 obj"; object 1 must start with
        // "1 0 obj".
        EXPECT_EQ(pdf.compare(offset, std::to_string(i).size() + 6, std::to_string(i) + " 0 obj"), 0) << i;
    }
    std::smatch length;
    // Only the first stream is checked: exactly Length bytes after "stream\n" must come endstream.
    ASSERT_TRUE(std::regex_search(pdf, length, std::regex("/Length (\\d+) >>\nstream\n")));
    std::size_t start = static_cast<std::size_t>(length.position(0) + length.length(0));
    EXPECT_EQ(pdf.compare(start + std::stoul(length[1]), 9, "endstream"), 0);
}

TEST(PdfWriter, TitleIsWinAnsiWithEscapes) {
    std::string pdf = makePdf("Fundações (estacas) \\ tipo A", "Catálogo");
    EXPECT_NE(pdf.find("/Encoding /WinAnsiEncoding"), std::string::npos);
    EXPECT_NE(pdf.find("/BaseFont /Helvetica"), std::string::npos);
    // Accented letters appear as octal escapes, and each parenthesis and backslash gets a
    // backslash before it.
    EXPECT_NE(pdf.find("(Funda\\347\\365es \\(estacas\\) \\\\ tipo A) Tj"), std::string::npos);
    EXPECT_NE(pdf.find("(Cat\\341logo) Tj"), std::string::npos);
}

// Blanks and line breaks as one blank: how lines wrap is the writer's business.
std::string words(std::string_view text) {
    std::string result;
    for (char c : text) {
        // Leading blanks are dropped and runs are folded into one blank, so " a\n\nb " gives "a b"
        // once the last blank is cut.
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
TEST(PdfWriter, BodyTextComesBackExactlyFromAPdfReader) {
    const std::string first = "Argamassa de cimento e areia no traço 1:3 (em volume), consumo de 0,5 m³ por m² – "
                              "conforme a NBR 6118; barra \\ Ø 10 mm, “aspas”, ¼ e 20 °C.";
    const std::string second = "Impermeabilização com manta asfáltica: Ação, ÇÃO, ôÔ, üÜ, àÀ, ñ, € e …";
    std::string longParagraph;
    for (int i = 0; i < 100; ++i)
        longParagraph += "Linha de texto longo número " + std::to_string(i) + " sobre concreto usinado. ";
    longParagraph.pop_back();
    const std::string pdf = makePdf("Título – Especificação", "Catálogo", {{first, second}, {longParagraph}});

    std::vector<std::string> pages = popplerPageTexts(pdf);
    // A hundred sentences of about 55 characters make some 64 lines of at most 86 characters, more
    // than a page of 15-point lines holds, so the text runs onto a third page.
    ASSERT_GE(pages.size(), 3u) << "the long paragraph goes on over another page";
    // Page one comes back as title, caption and both paragraphs, joined by single blanks.
    EXPECT_EQ(pages[0], "Título – Especificação Catálogo " + first + " " + second);
    std::string rest;
    for (std::size_t p = 1; p < pages.size(); ++p)
        rest += (p > 1 ? " " : "") + pages[p];
    EXPECT_EQ(rest, longParagraph);
}

// The pages of a test document come back one text a page, with no title block before them.
TEST(PdfWriter, PagesWithoutATitleComeBackAsWritten) {
    // The empty third text still makes a page, and it is read back as an empty string.
    const std::vector<std::string> texts = {"Fundação em estaca (tipo A) \\ 1:3", "Segunda página – “aspas” €", ""};
    const std::string pdf = makePdfOfPages(texts);
    EXPECT_EQ(popplerPageTexts(pdf), texts);
    EXPECT_EQ(pdf.find("/Title"), std::string::npos) << "an untitled document has no Title";
}

} // namespace
} // namespace qelm::pdfwriter
