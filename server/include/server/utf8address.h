#pragma once

#include <string>
#include <string_view>

namespace qelm::server {

// The generated pages declare ISO-8859-1, so their forms send accented
// letters as one escaped Windows-1252 byte ("Instala%E7%E3o"), which is what
// the viewer's handlers decode. An address typed, pasted or linked from
// elsewhere comes in UTF-8 ("Instala%C3%A7%C3%A3o"). A target whose query,
// once its escapes are decoded, is UTF-8 with some letter beyond ASCII gets
// every run of escapes rewritten as the Windows-1252 bytes of its text (a
// character the code page lacks becomes "?"); any other target comes back as
// it is.
std::string withFormEscapes(std::string_view target);

} // namespace qelm::server
