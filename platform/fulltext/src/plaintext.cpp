/*
 * Turns a text file's bytes into UTF-8, dropping a leading byte order mark and reading anything
 * that is not valid UTF-8 as Windows-1252.
 */
#include "plaintext.h"

#include <text/utf8.h>
#include <text/windows1252.h>

namespace qelm::fulltext {

std::string decodeText(std::string_view bytes) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.starts_with(kByteOrderMark))
        bytes.remove_prefix(kByteOrderMark.size());
    // The check covers the whole remainder, so a single invalid byte sends every byte through
    // Windows-1252.
    return text::isWellFormedUtf8(bytes) ? std::string(bytes) : text::fromWindows1252(bytes);
}

} // namespace qelm::fulltext
