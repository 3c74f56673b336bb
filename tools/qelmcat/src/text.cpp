/*
 * Text passes only when well-formed UTF-8 with no NUL byte anywhere.
 */
#include <qelmcat/text.h>

#include <text/utf8.h>

namespace qelm::qelmcat {

bool isValidUtf8(std::string_view text) {
    return text.find('\0') == std::string_view::npos && text::isWellFormedUtf8(text);
}

} // namespace qelm::qelmcat
