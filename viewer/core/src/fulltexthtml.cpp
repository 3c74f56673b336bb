/*
 * Builds the HTML fragments of the full-text results page: escaped text, snippets with their
 * matched words marked, links to each hit's document, and the document count. Characters the
 * page's charset cannot carry become numeric references, and PDF links gain a page anchor.
 */
#include <viewer/fulltexthtml.h>
#include <viewer/htmlattribute.h>

#include <text/html.h>
#include <text/lettercase.h>
#include <text/percent.h>
#include <text/utf8.h>

namespace qelm::viewer {

namespace {

// Writes c as a decimal character reference.
void appendReference(std::string& out, char32_t c) {
    out += "&#";
    out += std::to_string(static_cast<std::uint32_t>(c));
    out += ';';
}

bool isPdf(std::string_view file) {
    return file.size() >= 4 && qelm::text::equalsIgnoringAsciiCase(file.substr(file.size() - 4), ".pdf");
}

// "CODE - NAME", or whichever of the two there is.
std::string codeAndName(const std::string& code, const std::string& name) {
    if (code.empty())
        return name;
    if (name.empty())
        return code;
    return code + " - " + name;
}

} // namespace

std::string htmlText(std::string_view utf8, PageCharset charset) {
    std::string out;
    // Reserves an eighth more than the input, for the references that replace some characters.
    out.reserve(utf8.size() + utf8.size() / 8);
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t start = at;
        const char32_t c = qelm::text::nextCharacter(utf8, at);
        // ASCII characters that HTML reserves take their named reference. After that, controls
        // become blanks. A character is copied as its UTF-8 bytes when it is ASCII or at most
        // U+00FF, or on a UTF-8 page when it is anything but the replacement character. So U+20AC
        // on a Windows1252 page becomes "&#8364;".
        const std::string_view reference =
            c < 0x80 ? qelm::text::htmlReference(static_cast<char>(c), qelm::text::HtmlPlace::Text) : "";
        if (!reference.empty()) {
            out += reference;
            continue;
        }
        // NUL and the other controls (text pulled out of a PDF holds some) read as a blank.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            out += ' ';
        else if (c < 0x80 || (charset == PageCharset::Utf8 && c != qelm::text::kReplacementCharacter) || c <= 0xFF)
            out.append(utf8.substr(start, at - start));
        else
            appendReference(out, c);
    }
    return out;
}

std::string snippetHtml(const std::vector<fulltext::SnippetPart>& snippet, PageCharset charset) {
    std::string out;
    for (const fulltext::SnippetPart& part : snippet) {
        if (part.matched)
            out += "<b class='achado'>";
        out += htmlText(part.text, charset);
        if (part.matched)
            out += "</b>";
    }
    return out;
}

std::string encodedPath(std::string_view path) {
    return qelm::text::percentEncoded(path, qelm::text::PercentKeeps::UnreservedAndSlash);
}

std::string hitAddress(const fulltext::Hit& hit, std::string_view documentAddress) {
    std::string address(documentAddress);
    // Only PDF files, by a ".pdf" ending in any case, get a page anchor, and a page below 1 is
    // sent as page 1.
    if (isPdf(hit.file))
        address += "#page=" + std::to_string(hit.page < 1 ? 1 : hit.page);
    return address;
}

std::string hitListHtml(const std::vector<fulltext::Hit>& hits, const HitListForm& form) {
    std::string out;
    for (const fulltext::Hit& hit : hits) {
        // The link text is the title, else the document code, else the file name.
        const std::string title = hit.title.empty() ? hit.documentCode : hit.title;
        out += "<p class='documento'><a class='titulo' href='";
        out += quotedAttribute(hitAddress(hit, form.documentAddress(hit)));
        out += "'>";
        out += htmlText(title.empty() ? hit.file : title, form.charset);
        out += "</a><br><span class='lugar'>";
        out += htmlText(codeAndName(hit.groupCode, hit.groupName), form.charset);
        // The subgroup part is written only when it has a code or a name.
        if (!hit.subgroupCode.empty() || !hit.subgroupName.empty()) {
            out += " &rsaquo; ";
            out += htmlText(codeAndName(hit.subgroupCode, hit.subgroupName), form.charset);
        }
        out += " &middot; página ";
        out += std::to_string(hit.page < 1 ? 1 : hit.page);
        out += "</span><br><span class='trecho'>";
        out += snippetHtml(hit.snippet, form.charset);
        out += "</span></p>";
        out += form.lineEnd;
    }
    return out;
}

std::string documentCountText(std::int64_t count) {
    // A negative count reads as 0. Dots go every three digits from the right, so 1234567 gives
    // "1.234.567 documentos" and 1 gives "1 documento".
    std::string digits = std::to_string(count < 0 ? 0 : count);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ".");
    return digits + (count == 1 ? " documento" : " documentos");
}

} // namespace qelm::viewer
