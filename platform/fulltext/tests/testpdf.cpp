/*
 * Writes a minimal PDF by hand, one page per text. The fixed objects are the catalog (1), the page
 * tree (2) and a Helvetica font (3). Each page then adds a page object and a content stream that
 * draws its text once. Texts are converted from UTF-8 to Windows-1252 and written as escaped PDF
 * literal strings. The byte offset of every object is recorded so the cross-reference table and
 * trailer can point at them.
 */
#include "testpdf.h"

#include <text/windows1252.h>

#include <cstdio>

namespace qelm::fulltext::test {

namespace {

// Escapes parentheses and backslashes with a backslash. Bytes below 0x20 or from 0x7F up become
// three-digit octal escapes, so a newline (0x0A) becomes "\012". The result is always wrapped in
// one pair of parentheses.
std::string literal(const std::string& bytes) {
    std::string result = "(";
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '(' || c == ')' || c == '\\') {
            result += '\\';
            result += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            // Room for a backslash, three octal digits and the terminating NUL.
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            result += octal;
        } else {
            result += ch;
        }
    }
    return result + ")";
}

} // namespace

std::string makeTestPdf(const std::vector<std::string>& pages) {
    const std::size_t count = pages.size();
    // Objects: 1 catalog, 2 pages, 3 font, then a page and its content for each text.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                        "/Encoding /WinAnsiEncoding >>"};
    std::string kids;
    for (std::size_t p = 0; p < count; ++p) {
        // Page p is object 4 + 2p and its content is the object right after it. Two pages give
        // objects 4 and 5, then 6 and 7. Vector index i holds object i + 1.
        std::size_t pageObject = 4 + 2 * p;
        kids += std::to_string(pageObject) + " 0 R ";
        std::string content = "BT /F1 11 Tf 56 770 Td " + literal(text::toWindows1252(pages[p])) + " Tj ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> "
                          ">> /Contents " +
                          std::to_string(pageObject + 1) + " 0 R >>");
        // /Length is the byte count of the content alone, without the stream and endstream
        // keywords around it.
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    // The page tree is filled in only now, because its /Kids list is known only after the loop.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Each offset is taken before the object is appended, so it points at the object's "N 0
        // obj" line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    std::size_t xref = pdf.size();
    // The count includes entry 0, the free head of the list, so n objects give n + 1 entries.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[21];
        // "%010zu 00000 n \n" is exactly the 20 bytes a PDF cross-reference entry needs, and the
        // buffer adds one byte for the NUL.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace qelm::fulltext::test
