#pragma once

#include <string>
#include <string_view>

namespace qelm::fulltext {

// Text as the index keeps it: every control character (C0, DEL and C1, tabs and line
// breaks among them) a blank, runs of blanks one blank, no blank at either end, bytes
// that are not UTF-8 as U+FFFD. The snippet markers are control characters, so indexed
// text can never hold one.
std::string indexableText(std::string_view utf8);

} // namespace qelm::fulltext
