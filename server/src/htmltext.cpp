/*
 * Two text helpers: escapeHtml escapes the five characters that are special in HTML text and
 * quoted attributes, and latin1ToUtf8 turns ISO-8859-1 bytes into UTF-8.
 */
#include <server/htmltext.h>

namespace qelm::server {

std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Bytes 0x80 to 0xFF become two bytes: 0xE9 gives 0xC3 0xA9, as 0xE9 >> 6 is 3 and
            // 0xE9 & 0x3F is 0x29.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace qelm::server
