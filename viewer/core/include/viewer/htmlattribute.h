#pragma once

#include <string>
#include <string_view>

namespace qelm::viewer {

// A value for a quoted attribute of a generated page ('...' or "..."): the
// characters that could end the value or be read as markup, "'", '"', "<" and
// "&", are written as character references, which the browser turns back into
// the same characters before it uses the value. Any other text is unchanged,
// so a code or a path without those characters is written as it stands.
std::string quotedAttribute(std::string_view value);

// A value for an attribute written without quotes (attr=value>): as a quoted
// one, and also blanks, line ends and ">", which would end it there.
std::string unquotedAttribute(std::string_view value);

} // namespace qelm::viewer
