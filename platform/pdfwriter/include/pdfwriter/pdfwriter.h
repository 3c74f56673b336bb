#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qelm::pdfwriter {

// A PDF 1.4 document (A4) showing title in Helvetica-Bold and a caption line under it in
// Helvetica, then the paragraphs of each page of body in Helvetica, all in WinAnsiEncoding
// so that Portuguese accents show and a text extractor reads them back as written. The title
// is also the document's Title. Texts are UTF-8; lines wrap at blanks, and a page whose
// paragraphs do not fit goes on over another. Without body the document is one page.
std::string makePdf(std::string_view title, std::string_view caption,
                    const std::vector<std::vector<std::string>>& body = {});

// A PDF of one page per text, without a title block: each page holds its text
// alone, a paragraph of Helvetica from the top of the page, in the same encoding.
std::string makePdfOfPages(const std::vector<std::string>& pages);

} // namespace qelm::pdfwriter
