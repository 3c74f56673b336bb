#include <pdfwriter/pdfwriter.h>

#include <text/utf8.h>
#include <text/windows1252.h>

#include <cstdio>
#include <vector>

namespace qelm::pdfwriter {

namespace {

constexpr std::size_t kTitleLineChars = 52; // about the printable width of A4 at 18 points
constexpr std::size_t kBodyLineChars = 86;  // the same at 11 points
constexpr int kBodyLeading = 15;
constexpr int kParagraphGap = 7;
constexpr int kTopLine = 770;
constexpr int kBottomLine = 60;
constexpr int kLeftMargin = 56;

// A PDF literal string: parentheses and backslashes escaped, bytes past ASCII as octal.
std::string literal(std::string_view bytes) {
    std::string result = "(";
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '(' || c == ')' || c == '\\') {
            result += '\\';
            result += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            result += octal;
        } else {
            result += ch;
        }
    }
    return result + ")";
}

std::string hexString(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string result = "<";
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        result += kDigits[c >> 4];
        result += kDigits[c & 0xF];
    }
    return result + ">";
}

// Breaks Windows-1252 text at blanks into lines of about width characters.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += line.empty() ? word : " " + word;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    lines.push_back(line);
    return lines;
}

// The content streams of the pages: the title block on the first, then the paragraphs, each
// line placed on its own so that a page break can come between any two lines.
class PageContents final {
public:
    // Pages without a title block.
    PageContents() { m_pages.emplace_back(); }

    PageContents(std::string_view title, std::string_view caption) {
        std::string& content = m_pages.emplace_back("BT\n/F2 18 Tf\n22 TL\n56 770 Td\n");
        std::size_t lines = 0;
        for (const std::string& line : wrap(text::toWindows1252(title), kTitleLineChars)) {
            content += literal(line) + " Tj T*\n";
            ++lines;
        }
        content += "/F1 11 Tf\n0 -10 Td\n" + literal(text::toWindows1252(caption)) + " Tj\nET\n";
        m_y = kTopLine - 22 * static_cast<int>(lines) - 10 - 3 * kBodyLeading;
    }

    void newPage() {
        m_pages.emplace_back();
        m_y = kTopLine;
    }

    void paragraph(const std::string& utf8) {
        for (const std::string& line : wrap(text::toWindows1252(utf8), kBodyLineChars)) {
            if (m_y < kBottomLine)
                newPage();
            m_pages.back() += "BT /F1 11 Tf " + std::to_string(kLeftMargin) + " " + std::to_string(m_y) + " Td " +
                              literal(line) + " Tj ET\n";
            m_y -= kBodyLeading;
        }
        m_y -= kParagraphGap;
    }

    const std::vector<std::string>& pages() const { return m_pages; }

private:
    std::vector<std::string> m_pages;
    int m_y = kTopLine;
};

// The document of those pages, with title as its Title when there is one.
std::string document(const std::vector<std::string>& pages, std::string_view title) {
    // Objects: 1 catalog, 2 page tree, 3 and 4 the fonts, 5 the document information, then
    // each page and its content stream.
    std::string kids;
    for (std::size_t p = 0; p < pages.size(); ++p)
        kids += (p ? " " : "") + std::to_string(6 + 2 * p) + " 0 R";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        title.empty() ? "<< /Producer (qelmcat) >>"
                      : "<< /Title " + hexString(text::toUtf16BigEndian(title)) + " /Producer (qelmcat) >>",
    };
    for (std::size_t p = 0; p < pages.size(); ++p) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                          "/Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " +
                          std::to_string(7 + 2 * p) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(pages[p].size()) + " >>\nstream\n" + pages[p] + "endstream");
    }
    // The second line marks the file as binary for tools that guess by the first bytes.
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF";
    return pdf;
}

} // namespace

std::string makePdf(std::string_view title, std::string_view caption,
                    const std::vector<std::vector<std::string>>& body) {
    PageContents contents(title, caption);
    for (std::size_t p = 0; p < body.size(); ++p) {
        if (p > 0)
            contents.newPage();
        for (const std::string& paragraph : body[p])
            contents.paragraph(paragraph);
    }
    return document(contents.pages(), title);
}

std::string makePdfOfPages(const std::vector<std::string>& pages) {
    PageContents contents;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            contents.newPage();
        contents.paragraph(pages[p]);
    }
    return document(contents.pages(), {});
}

} // namespace qelm::pdfwriter
