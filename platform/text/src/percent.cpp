/*
 * Percent-encodes bytes for URLs and decodes them again. percentEncoded copies the unreserved
 * characters (letters, digits, '-', '.', '_', '~'), and also '/' when asked to, and writes every
 * other byte as '%' followed by two upper-case hex digits. percentDecoded turns each escape with
 * two valid digits into its byte. Its rule decides whether '+' becomes a blank, and whether a
 * broken escape is kept as written or makes the whole result nullopt.
 */
#include <text/hexdigit.h>
#include <text/percent.h>

namespace qelm::text {

namespace {

bool isUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// The byte of the escape at text[at] ("%XX"), or -1 when no escape stands there.
int escapedByte(std::string_view text, std::size_t at) {
    // An escape needs two bytes after the '%'. For "a%4" (size 3) at 1, 1 + 2 >= 3 gives -1.
    if (at + 2 >= text.size())
        return -1;
    const int high = hexDigitValue(text[at + 1]);
    const int low = hexDigitValue(text[at + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

} // namespace

std::string percentEncoded(std::string_view bytes, PercentKeeps keeps) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        if (isUnreserved(c) || (keeps == PercentKeeps::UnreservedAndSlash && c == '/')) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0xF];
        }
    }
    return out;
}

std::optional<std::string> percentDecoded(std::string_view text, PercentDecoding rule) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && rule.plusIsBlank) {
            out += ' ';
        } else if (c != '%') {
            out += c;
        } else if (const int byte = escapedByte(text, i); byte >= 0) {
            out += static_cast<char>(byte);
            // This skips the two hex digits, and the loop's ++i passes the '%'. So "%2541" gives
            // "%41", and the '%' it produced is never decoded again.
            i += 2;
        } else if (rule.keepBrokenEscapes) {
            out += c;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

} // namespace qelm::text
