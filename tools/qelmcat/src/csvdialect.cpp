/*
 * Turns the raw bytes of a CSV file into UTF-8 text and picks the cell separator from its header
 * line. csvTextAsUtf8 treats a leading UTF-8 byte order mark as a demand for strict UTF-8. Without
 * the mark, it keeps bytes that are already valid UTF-8 and otherwise reads them as Windows-1252.
 * It refuses a file that mixes both encodings. Each refusal is a CatalogueError naming the line of
 * the offending byte, as counted by lineAt.
 */
#include <qelmcat/csvdialect.h>

#include <qelmcat/error.h>
#include <text/utf8.h>
#include <text/windows1252.h>

#include <algorithm>
#include <cstdio>

namespace qelm::qelmcat {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The line of a byte offset, counted as the CSV reader counts records' lines.
std::size_t lineAt(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    return line;
}

std::size_t firstBadUtf8Byte(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        // A length of zero marks a byte that starts no valid sequence, and that byte's offset is
        // the result.
        const std::size_t length = text::sequenceLength(text, at);
        if (length == 0)
            return at;
        at += length;
    }
    // Returns the text's size when every sequence is valid, which is what callers test against.
    return at;
}

// Whether the text holds a character of UTF-8 written in more than one byte.
bool holdsUtf8BeyondAscii(std::string_view text) {
    // One multi-byte sequence anywhere is enough, whatever the other bytes are.
    for (std::size_t at = 0; at < text.size(); ++at)
        if (text::sequenceLength(text, at) > 1)
            return true;
    return false;
}

bool undefinedInWindows1252(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

std::string hexByte(unsigned char byte) {
    char buffer[8];
    // Two upper-case hex digits, so byte 200 is written "0xC8".
    std::snprintf(buffer, sizeof buffer, "0x%02X", byte);
    return buffer;
}

} // namespace

std::string csvTextAsUtf8(std::string_view bytes) {
    // With the mark, the whole rest must be UTF-8; the mark is dropped from the result, and line
    // numbers count from the byte after it.
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        const std::string_view text = bytes.substr(kByteOrderMark.size());
        const std::size_t bad = firstBadUtf8Byte(text);
        if (bad < text.size())
            throw CatalogueError("linha " + std::to_string(lineAt(text, bad)) +
                                 ": o arquivo começa com a marca de ordem de bytes do UTF-8, mas o byte " +
                                 hexByte(static_cast<unsigned char>(text[bad])) + " não é UTF-8");
        return std::string(text);
    }
    const std::size_t bad = firstBadUtf8Byte(bytes);
    // Plain ASCII takes this path too, since it is valid UTF-8.
    if (bad == bytes.size())
        return std::string(bytes);
    // UTF-8 accents beside a byte that is not UTF-8: read as Windows-1252, every accent of the
    // file would turn into two wrong letters.
    if (holdsUtf8BeyondAscii(bytes))
        throw CatalogueError("linha " + std::to_string(lineAt(bytes, bad)) + ": o byte " +
                             hexByte(static_cast<unsigned char>(bytes[bad])) +
                             " não é UTF-8, mas o arquivo tem texto UTF-8 em outro lugar: grave-o numa só codificação");
    // Reached only when no byte above ASCII is part of a UTF-8 sequence, so the file is read as
    // Windows-1252 unless one of these bytes occurs.
    const auto undefined = std::find_if(bytes.begin(), bytes.end(),
                                        [](char c) { return undefinedInWindows1252(static_cast<unsigned char>(c)); });
    if (undefined != bytes.end()) {
        const std::size_t at = static_cast<std::size_t>(undefined - bytes.begin());
        throw CatalogueError("linha " + std::to_string(lineAt(bytes, at)) + ": o byte " +
                             hexByte(static_cast<unsigned char>(*undefined)) + " não é texto UTF-8 nem Windows-1252");
    }
    return text::fromWindows1252(bytes);
}

char headerSeparator(std::string_view text) {
    // With no line break, npos makes the whole text the header.
    const std::string_view header = text.substr(0, text.find_first_of("\r\n"));
    const bool commas = header.find(',') != std::string_view::npos;
    const bool semicolons = header.find(';') != std::string_view::npos;
    if (commas && semicolons)
        throw CatalogueError("linha 1: a linha de cabeçalho tem ',' e ';': as células são separadas por um dos dois");
    // A header with neither mark, such as a single column name, gets ','.
    return semicolons ? ';' : ',';
}

} // namespace qelm::qelmcat
