/*
 * Reads and writes UTF-8 one code point at a time. sequenceLength checks whether a well-formed
 * sequence starts at a byte and gives its length, or 0 when none does. nextCharacter decodes with
 * it, turning each byte that starts no sequence into one U+FFFD and moving on by that single byte.
 * isWellFormedUtf8 steps with sequenceLength, while characterCount, byteOffset and
 * toUtf16BigEndian step with nextCharacter. appendUtf8 writes a code point back, writing
 * surrogates and values past U+10FFFF as U+FFFD.
 */
#include <cstdint>
#include <text/utf8.h>

namespace qelm::text {

namespace {

unsigned char byteAt(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]);
}

} // namespace

std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const unsigned char lead = byteAt(text, at);
    if (lead < 0x80)
        return 1;
    // The second byte's range shuts out overlong forms (after E0 and F0),
    // surrogates (after ED) and values past U+10FFFF (after F4).
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left to the final else because they could only begin overlong two-byte forms.
    // F5 and above are left out because they would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // Written as a subtraction so the check cannot overflow; the caller must keep at below
    // text.size().
    if (length > text.size() - at)
        return 0;
    if (byteAt(text, at + 1) < low || byteAt(text, at + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((byteAt(text, at + k) & 0xC0) != 0x80)
            return 0;
    return length;
}

char32_t nextCharacter(std::string_view text, std::size_t& at) {
    const std::size_t length = sequenceLength(text, at);
    if (length == 0) {
        // The reader moves by one byte only, so a cut sequence such as E2 82 followed by 'x'
        // yields two U+FFFD and then still reads the 'x'.
        ++at;
        return kReplacementCharacter;
    }
    // The table is indexed by length and keeps 7, 5, 4 or 3 bits of the lead byte. For E2 82 AC:
    // 0x02, then (0x02 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = byteAt(text, at) & kLeadBits[length];
    for (std::size_t k = 1; k < length; ++k)
        c = (c << 6) | (byteAt(text, at + k) & 0x3F);
    at += length;
    return c;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacementCharacter;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // c is at most 0x10FFFF here, so c >> 18 fits the three payload bits of the lead byte.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isWellFormedUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count)
        nextCharacter(text, at);
    return count;
}

std::size_t byteOffset(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    // When count exceeds the number of characters, the loop stops at the end and the result is
    // text.size().
    for (; count > 0 && at < text.size(); --count)
        nextCharacter(text, at);
    return at;
}

std::string toUtf16BigEndian(std::string_view utf8) {
    // The byte order mark FE FF comes first, so empty input still gives two bytes.
    std::string result = "\xFE\xFF";
    auto unit = [&](std::uint32_t u) {
        result += static_cast<char>(u >> 8);
        result += static_cast<char>(u & 0xFF);
    };
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t c = nextCharacter(utf8, pos);
        // For U+1F600, 0x1F600 - 0x10000 = 0xF600. Then 0xF600 >> 10 = 0x3D gives D83D, and 0xF600
        // & 0x3FF = 0x200 gives DE00.
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return result;
}

} // namespace qelm::text
