/*
 * Normalises text for the index in one pass over its characters. A blank only marks a separator as
 * pending, and the space is written just before the next character that is not blank, so no run
 * becomes more than one space and none is left at either end.
 */
#include "indexabletext.h"

#include <text/utf8.h>

namespace qelm::fulltext {

namespace {

bool isBlank(char32_t c) {
    // Treats as blank: C0 and the space, DEL and C1, the no-break space, and the line and
    // paragraph separators.
    return c <= 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xA0 || c == 0x2028 || c == 0x2029;
}

} // namespace

std::string indexableText(std::string_view utf8) {
    std::string result;
    result.reserve(utf8.size());
    bool pendingBlank = false;
    std::size_t at = 0;
    while (at < utf8.size()) {
        char32_t c = text::nextCharacter(utf8, at);
        if (isBlank(c)) {
            pendingBlank = !result.empty();
            continue;
        }
        if (pendingBlank)
            result += ' ';
        pendingBlank = false;
        text::appendUtf8(result, c);
    }
    return result;
}

} // namespace qelm::fulltext
