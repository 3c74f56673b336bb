#include <viewer/text.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qelm::viewer::text {

namespace {

// Length in bytes of the UTF-8 sequence starting at s[i]; 1 for a byte that
// starts no valid sequence, so malformed text is still cut byte by byte.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    auto byte = static_cast<unsigned char>(s[i]);
    std::size_t n = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 1;
    return n;
}

// Byte offset of the character after the first `count` characters.
std::size_t offsetOf(std::string_view s, std::size_t count) {
    std::size_t i = 0;
    while (count > 0 && i < s.size()) {
        i += sequenceLength(s, i);
        --count;
    }
    return i;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t decodeTwoOrThree(std::string_view seq) {
    auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(seq[k])); };
    if (seq.size() == 2)
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

// Lower-case letters of the Windows Latin code page and their capitals.
char32_t upperLetter(char32_t c) {
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    switch (c) {
    case 0xFF:
        return 0x178;
    case 0x161:
        return 0x160;
    case 0x153:
        return 0x152;
    case 0x17E:
        return 0x17D;
    default:
        return c;
    }
}

} // namespace

std::size_t length(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); i += sequenceLength(s, i))
        ++count;
    return count;
}

std::string left(std::string_view s, std::size_t n) {
    return std::string(s.substr(0, offsetOf(s, n)));
}

std::string mid(std::string_view s, std::size_t start, std::size_t n) {
    if (start == 0)
        start = 1;
    std::size_t from = offsetOf(s, start - 1);
    std::string_view rest = s.substr(from);
    return n == std::string_view::npos ? std::string(rest) : std::string(rest.substr(0, offsetOf(rest, n)));
}

std::string upper(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = sequenceLength(s, i);
        std::string_view seq = s.substr(i, n);
        if (n == 1) {
            char c = s[i];
            out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        } else if (n <= 3) {
            char32_t c = decodeTwoOrThree(seq);
            char32_t u = upperLetter(c);
            if (u == c)
                out += seq;
            else
                appendUtf8(out, u);
        } else {
            out += seq;
        }
        i += n;
    }
    return out;
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
    if (from.empty())
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    for (std::size_t hit; (hit = s.find(from, pos)) != std::string_view::npos; pos = hit + from.size()) {
        out += s.substr(pos, hit - pos);
        out += to;
    }
    out += s.substr(pos);
    return out;
}

double numericValue(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
        ++i;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        number += s[i++];
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        number += s[i++];
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        number += s[i++];
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            number += s[i++];
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (i + 1 < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (s[j] == '+' || s[j] == '-')
            exponent += s[j++];
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9')
                exponent += s[j++];
            number += exponent;
        }
    }
    double value = std::strtod(number.c_str(), nullptr);
    return std::isfinite(value) ? value : 0;
}

std::string integerText(double value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

} // namespace qelm::viewer::text
