/*
 * Rewrites a request target's query from UTF-8 escapes to Windows-1252 escapes, the encoding the
 * CD's pages use. This happens only when the decoded query has non-ASCII bytes and is well-formed
 * UTF-8; otherwise the target comes back unchanged. Only runs of "%XX" escapes are re-encoded, and
 * every other character is copied as it stands.
 */
#include <server/requesttarget.h>
#include <server/utf8address.h>

#include <text/utf8.h>
#include <text/windows1252.h>

#include <algorithm>
#include <cctype>

namespace qelm::server {

namespace {

bool hasNonAscii(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The length of the run of "%XX" escapes at text[at].
std::size_t escapeRun(std::string_view text, std::size_t at) {
    // Advances three characters per complete escape and stops at the first character that does not
    // start one. A '%' without two hex digits after it ends the run.
    std::size_t end = at;
    while (end + 2 < text.size() && text[end] == '%' && std::isxdigit(static_cast<unsigned char>(text[end + 1])) &&
           std::isxdigit(static_cast<unsigned char>(text[end + 2])))
        end += 3;
    return end - at;
}

} // namespace

std::string withFormEscapes(std::string_view target) {
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos)
        return std::string(target);
    const std::string_view query = target.substr(question + 1);
    const std::optional<std::string> decoded = percentDecode(query);
    if (!decoded || !hasNonAscii(*decoded) || !text::isWellFormedUtf8(*decoded))
        return std::string(target);
    std::string out(target.substr(0, question + 1));
    for (std::size_t at = 0; at < query.size();) {
        const std::size_t run = escapeRun(query, at);
        if (run == 0) {
            // Plain characters, including '+', are copied one at a time.
            out += query[at++];
            continue;
        }
        // Each run is decoded and converted together, so a character's multi-byte escapes stay in
        // one piece. For example, "%C3%A7" (ç in UTF-8) becomes the single Windows-1252 byte for
        // ç, percent-encoded again.
        const std::string bytes = text::toWindows1252(*percentDecode(query.substr(at, run)));
        out += percentEncodeComponent(bytes);
        at += run;
    }
    return out;
}

} // namespace qelm::server
