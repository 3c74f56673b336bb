#pragma once

#include <string>

namespace qelm::server {

// The server's own style sheet for the generated pages: phone layout, text sizes, dark mode, printing.
inline constexpr const char* kPageStyleSheet = "/_qelm/paginas.css";

// A generated page as the server sends it: the viewer's bytes with three additions only, so that a
// browser lays it out for its screen and reads it as Portuguese. `lang="pt-BR"` goes into the
// <html> tag (unless it has a lang), a viewport line right after <head>, and a link to the server's
// style sheet right before </head>, after the page's own styles, so its rules win over theirs.
// A page without those tags is left as it is.
std::string dressedForBrowser(std::string page);

} // namespace qelm::server
