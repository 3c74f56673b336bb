/*
 * Writes and reads the text form that export and import use. writeExport writes kExportHeader,
 * then each key as a bracketed path with percent-escaped names. Each value follows as a line: @ or
 * a quoted name, "=", the type name, ":", and then a readable form or "hex:" bytes. readExport
 * walks the lines, using keyLine for bracketed keys and valueLine with a LineReader for values. It
 * stops at the first bad line and reports its number. The readable form is used only when building
 * the value from it again gives the same bytes; otherwise "hex:" keeps the bytes as they are.
 */
#include "exportfile.h"

#include "datatext.h"

#include <text/percent.h>
#include <text/utf8.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <optional>

namespace qelm::regtool {

using namespace registry;

namespace {

// A prefix character and two upper-case digits: ('%', 0x5C) gives "%5C".
std::string hexByte(char prefix, unsigned char byte) {
    char buffer[5];
    std::snprintf(buffer, sizeof buffer, "%c%02X", prefix, byte);
    return buffer;
}

// Writes text so that every byte comes back: control bytes, stray bytes
// that are no UTF-8, and the bytes that mean something in the line escaped.
template <typename Escape> std::string escaped(std::string_view text, Escape escape) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            // A byte of 0x80 or above that starts a sequence for which sequenceLength gives a
            // nonzero length is copied along with its following bytes. A stray high byte goes to
            // escape like any other byte.
            if (const std::size_t length = text::sequenceLength(text, i)) {
                out.append(text.substr(i, length));
                i += length;
                continue;
            }
        }
        out += escape(byte);
        ++i;
    }
    return out;
}

// Wraps the text in double quotes. Backslash and quote are escaped with a backslash, and control
// bytes use controlEscape's forms. A stray high byte becomes \x plus two digits, so a lone 0xE9 is
// written "\xE9".
std::string quoted(std::string_view text) {
    return '"' +
           escaped(text,
                   [](unsigned char byte) -> std::string {
                       if (byte == '\\')
                           return "\\\\";
                       if (byte == '"')
                           return "\\\"";
                       if (std::string control = controlEscape(byte); !control.empty())
                           return control;
                       // hexByte gives "xE9", and the backslash is put in front of it.
                       if (byte > 0x7F)
                           return hexByte('x', byte).insert(0, "\\");
                       return std::string(1, static_cast<char>(byte));
                   }) +
           '"';
}

// Key names use % escapes for control bytes, stray high bytes and % itself. Escaping % means
// percentDecoded gives the name back when the file is read.
std::string keyName(std::string_view name) {
    return escaped(name, [](unsigned char byte) {
        return byte < 0x20 || byte >= 0x7F || byte == '%' ? hexByte('%', byte)
                                                          : std::string(1, static_cast<char>(byte));
    });
}

// Zero-padded to the given number of digits, in lower case: (10, 8) gives "0x0000000a".
std::string fixedHex(std::uint64_t number, int digits) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%0*" PRIx64, digits, number);
    return buffer;
}

// The readable form of the data when it gives back exactly these bytes.
std::optional<std::string> typedData(const Value& value) {
    const std::vector<BYTE>& data = value.data;
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        // Rebuilding from asText and comparing with the stored bytes sends unusual text data, such
        // as bytes after the first NUL, to hex:.
        if (Value::text({}, value.asText(), value.type).data == data)
            return quoted(value.asText());
        return std::nullopt;
    case REG_MULTI_SZ: {
        const std::vector<std::string> parts = value.asMultiText();
        if (Value::multiText({}, parts).data != data)
            return std::nullopt;
        std::string list;
        for (const std::string& part : parts)
            list += (list.empty() ? "" : ",") + quoted(part);
        return list;
    }
    case REG_DWORD:
        // The number types are written readably only at their exact width; any other length is
        // written as hex:.
        if (data.size() == 4)
            return fixedHex(*value.asDword(), 8);
        return std::nullopt;
    case REG_DWORD_BIG_ENDIAN:
        if (data.size() == 4)
            return fixedHex(std::uint64_t{data[0]} << 24 | data[1] << 16 | data[2] << 8 | data[3], 8);
        return std::nullopt;
    case REG_QWORD:
        if (data.size() == 8)
            return fixedHex(*value.asQword(), 16);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

std::string writeExport(const std::vector<ExportedKey>& keys) {
    std::string text(kExportHeader);
    text += '\n';
    for (const ExportedKey& key : keys) {
        text += "\n[";
        text += rootName(key.path.root);
        // Each level of the sub key is escaped separately and joined with backslashes, so that no
        // escape hides a separator.
        for (const std::string& name : splitKeyPath(key.path.subKey))
            text += '\\' + keyName(name);
        text += "]\n";
        for (const Value& value : key.values) {
            text += value.name.empty() ? "@" : quoted(value.name);
            text += '=' + typeName(value.type) + ':';
            const std::optional<std::string> typed = typedData(value);
            // The type name stays before hex:, for example "x"=REG_BINARY:hex:0AFF, so the value's
            // type is kept.
            text += typed ? *typed : "hex:" + toHex(value.data);
            text += '\n';
        }
    }
    return text;
}

namespace {

// Reads one line of the file from left to right.
class LineReader final {
public:
    // A cursor over one line. A failed take leaves the position unchanged, and the position never
    // goes past the line's end.
    explicit LineReader(std::string_view line) : m_line(line) {}

    bool atEnd() const { return m_pos >= m_line.size(); }
    bool take(char c) {
        if (atEnd() || m_line[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }
    bool take(std::string_view prefix) {
        if (m_line.substr(m_pos, prefix.size()) != prefix)
            return false;
        m_pos += prefix.size();
        return true;
    }
    bool peek(char c) const { return !atEnd() && m_line[m_pos] == c; }
    // Stops before c without taking it. When c is absent, the rest of the line is returned and the
    // cursor ends at the line's end.
    std::string_view until(char c) {
        const std::size_t end = std::min(m_line.find(c, m_pos), m_line.size());
        const std::string_view part = m_line.substr(m_pos, end - m_pos);
        m_pos = end;
        return part;
    }
    std::string_view rest() {
        const std::string_view part = m_line.substr(std::min(m_pos, m_line.size()));
        m_pos = m_line.size();
        return part;
    }

    // Reads the escapes that the writer's quoted produces: \\, \", \n, \r, \t and \xHH. A
    // backslash at the very end breaks out of the loop and is reported as a missing closing quote.
    std::optional<std::string> quoted(std::string& error) {
        if (!take('"')) {
            error = "a quoted text was expected";
            return std::nullopt;
        }
        std::string text;
        while (!atEnd()) {
            const char c = m_line[m_pos++];
            if (c == '"')
                return text;
            if (c != '\\') {
                text += c;
                continue;
            }
            if (atEnd())
                break;
            const char escape = m_line[m_pos++];
            switch (escape) {
            case '\\':
                text += '\\';
                break;
            case '"':
                text += '"';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'x': {
                // The substring is shorter than two characters at the line's end, and fromHex then
                // fails or gives no byte; both are refused here.
                const std::optional<std::vector<BYTE>> byte = fromHex(m_line.substr(m_pos, 2));
                if (!byte || byte->size() != 1) {
                    error = "\\x needs two hexadecimal digits";
                    return std::nullopt;
                }
                text += static_cast<char>((*byte)[0]);
                m_pos += 2;
                break;
            }
            default:
                error = std::string("unknown escape \\") + escape;
                return std::nullopt;
            }
        }
        error = "the quoted text has no closing quote";
        return std::nullopt;
    }

private:
    std::string_view m_line;
    std::size_t m_pos = 0;
};

// inner is the text between the brackets. The first level must name a root, and each later level
// is percent-decoded. For example, a path ending in "\Software\a%25b" gives the child Software,
// then the key "a%b".
std::optional<KeyPath> keyLine(std::string_view inner, std::string& error) {
    const std::vector<std::string> names = splitKeyPath(inner);
    const std::optional<HKEY> root = names.empty() ? std::nullopt : rootFromName(names.front());
    if (!root) {
        error = "the key path does not start with a root key";
        return std::nullopt;
    }
    // The number of levels below the root. The root check above ensures names is not empty, so the
    // subtraction cannot wrap.
    if (names.size() - 1 > kMaxKeyDepth) {
        error = "the key path is " + std::to_string(names.size() - 1) + " levels deep, more than the " +
                std::to_string(kMaxKeyDepth) + " a key may lie below its root";
        return std::nullopt;
    }
    KeyPath path{*root, {}};
    for (std::size_t i = 1; i < names.size(); ++i) {
        const std::optional<std::string> name = qelm::text::percentDecoded(names[i]);
        if (!name) {
            error = "% in a key name needs two hexadecimal digits";
            return std::nullopt;
        }
        // Either would change which key is meant: a NUL cuts the name short,
        // a backslash splits it into two keys.
        if (name->find('\0') != std::string::npos) {
            error = "a key name cannot hold a NUL byte (%00)";
            return std::nullopt;
        }
        if (name->find('\\') != std::string::npos) {
            error = "a key name cannot hold a backslash (%5C): it separates the keys of a path";
            return std::nullopt;
        }
        path = path.child(*name);
    }
    return path;
}

// Reads the readable data form for the type: a quoted text, a comma-separated list of quoted
// texts, or a number.
std::optional<std::vector<BYTE>> typedBytes(DWORD type, LineReader& reader, std::string& error) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        const std::optional<std::string> text = reader.quoted(error);
        return text ? std::optional(Value::text({}, *text, type).data) : std::nullopt;
    }
    if (type == REG_MULTI_SZ) {
        std::vector<std::string> parts;
        // Parts are read until the line ends. An empty rest gives zero parts, which matches how
        // writeExport writes an empty list.
        while (!reader.atEnd()) {
            if (!parts.empty() && !reader.take(',')) {
                error = "the parts of REG_MULTI_SZ data are separated by commas";
                return std::nullopt;
            }
            const std::optional<std::string> part = reader.quoted(error);
            if (!part)
                return std::nullopt;
            parts.push_back(*part);
        }
        return Value::multiText({}, parts).data;
    }
    if (type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN || type == REG_QWORD)
        return parseData(type, reader.rest(), {}, error);
    // Other types are accepted only as hex:, which valueLine has already checked for before
    // getting here.
    error = "data of type " + typeName(type) + " is written as hex:";
    return std::nullopt;
}

std::optional<Value> valueLine(LineReader& reader, std::string& error) {
    Value value;
    // @ stands for the default value, whose name stays empty.
    if (!reader.take('@')) {
        if (!reader.peek('"')) {
            error = "a line is a key in brackets or a value, @ or a quoted name, then =";
            return std::nullopt;
        }
        std::optional<std::string> name = reader.quoted(error);
        if (!name)
            return std::nullopt;
        // The registry takes names as C strings: "a\x00b" would be stored as "a".
        if (name->find('\0') != std::string::npos) {
            error = "a value name cannot hold a NUL byte (\\x00)";
            return std::nullopt;
        }
        value.name = std::move(*name);
    }
    if (!reader.take('=')) {
        error = "= was expected after the value name";
        return std::nullopt;
    }
    // The type runs up to the colon. If there is no colon, the take below fails and the line is
    // refused as an unknown type.
    const std::string_view type = reader.until(':');
    const std::optional<DWORD> known = typeFromName(type);
    if (!known || !reader.take(':')) {
        error = "unknown value type '" + std::string(type) + "'";
        return std::nullopt;
    }
    value.type = *known;
    std::optional<std::vector<BYTE>> data;
    // hex: is tried first for every type, so text and number values may also come as raw bytes.
    if (reader.take(std::string_view("hex:"))) {
        data = fromHex(reader.rest());
        if (!data)
            error = "hex: needs two hexadecimal digits for each byte";
    } else
        data = typedBytes(value.type, reader, error);
    if (!data)
        return std::nullopt;
    // Anything left after the data, such as text after a closing quote, fails the line.
    if (!reader.atEnd()) {
        error = "unexpected text after the data";
        return std::nullopt;
    }
    value.data = std::move(*data);
    return value;
}

} // namespace

// Lines are split on LF, and a CR before the LF is dropped. Empty lines and lines starting with
// ';' are skipped anywhere, even before the header. The first other line must be the header. Line
// numbers start at 1 and count skipped lines too.
std::variant<std::vector<ExportedKey>, ExportError> readExport(std::string_view text) {
    std::vector<ExportedKey> keys;
    bool headerSeen = false;
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == ';')
            continue;
        if (!headerSeen) {
            if (line != kExportHeader)
                return ExportError{number, "the file does not start with \"" + std::string(kExportHeader) + "\""};
            headerSeen = true;
            continue;
        }
        std::string error;
        // A bracketed line starts a new key, and the values that follow are added to the most
        // recent key. A key with no value lines is still kept.
        if (line.front() == '[') {
            if (line.size() < 2 || line.back() != ']')
                return ExportError{number, "a key line ends with ]"};
            std::optional<KeyPath> path = keyLine(line.substr(1, line.size() - 2), error);
            if (!path)
                return ExportError{number, error};
            keys.push_back({std::move(*path), {}});
            continue;
        }
        if (keys.empty())
            return ExportError{number, "a value comes before any key"};
        LineReader reader(line);
        std::optional<Value> value = valueLine(reader, error);
        if (!value)
            return ExportError{number, error};
        keys.back().values.push_back(std::move(*value));
    }
    // A file with no lines other than empty or comment lines is refused, with the number of the
    // last line counted.
    if (!headerSeen)
        return ExportError{number, "the file does not start with \"" + std::string(kExportHeader) + "\""};
    return keys;
}

} // namespace qelm::regtool
