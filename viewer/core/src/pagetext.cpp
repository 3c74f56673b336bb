/*
 * Builds page text in a single string: line adds the text and a CRLF, piece adds the text alone,
 * and each call returns the builder so calls can be chained. appendTablePageShell writes the head,
 * styles, body tag and opening table that table pages share; the caller adds the rows and closes
 * the table, body and html.
 */
#include <viewer/pagefile.h>
#include <viewer/pagetext.h>

namespace qelm::viewer {

PageText& PageText::line(std::string_view text) {
    m_text += text;
    m_text += kCrLf;
    return *this;
}

PageText& PageText::piece(std::string_view text) {
    m_text += text;
    return *this;
}

// When the incoming string is longer than the text gathered so far, the gathered text is inserted
// in front of it and its buffer is taken over. For example, with 10 bytes gathered and a 500-byte
// piece, only 10 bytes are copied.
PageText& PageText::piece(std::string&& text) {
    if (text.size() <= m_text.size())
        return piece(std::string_view(text));
    text.insert(0, m_text);
    m_text = std::move(text);
    return *this;
}

PageText& PageText::lines(std::initializer_list<std::string_view> texts) {
    for (std::string_view text : texts)
        line(text);
    return *this;
}

void appendTablePageShell(PageText& page, std::string_view titleLine) {
    page.lines({
        "<html>",
        "<head>",
        titleLine,
        kMetaLine,
        "</head>",
        "<style type='text/css'>",
        "<!--",
        ".claro {  font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10px; color: #000000; "
        "text-decoration: none}",
        ".escuro {  font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10px; color: #FFFFFF; "
        "text-decoration: none}",
        ".claro:hover {  color: #FF0000}",
        ".escuro:hover {  color: #FFFF00}",
        "-->",
        "</style>",
        "<body bgcolor='#EEEEEE' text='#000000' leftmargin='5' rightmargin='5' bottommargin='5' topmargin='5' "
        "marginwidth='5' marginheight='5'>",
        "<table width='100%' border='0' cellspacing='0' cellpadding='4'>",
    });
}

} // namespace qelm::viewer
