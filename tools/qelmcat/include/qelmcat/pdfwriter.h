#pragma once

#include <string>
#include <string_view>

namespace qelm::qelmcat {

// A one-page PDF 1.4 document (A4) showing title in Helvetica-Bold and a caption line under
// it in Helvetica, both in WinAnsiEncoding so Portuguese accents show. The title is also the
// document's Title. Texts are UTF-8; long titles wrap.
std::string makePdf(std::string_view title, std::string_view caption);

} // namespace qelm::qelmcat
