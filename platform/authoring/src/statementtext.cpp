/*
 * Text helpers for sending statements to PostgreSQL. numberedPlaceholders scans the SQL once,
 * copying quoted text and comments whole through skipQuoted and skipComment, and renumbers each
 * bare "?" in order. parameterText renders bound Variants as text. withoutSecret masks a password
 * inside messages, and sameName compares column names.
 */
#include "statementtext.h"

#include <authoring/authoringerror.h>

#include <cstdio>

namespace qelm::authoring {
namespace {

// The index just past the quoted text or comment starting at `i`.
std::size_t skipQuoted(const std::string& sql, std::size_t i, char close) {
    // The scan starts one past the opening quote. An unterminated literal runs to the end of the
    // text, so nothing after it is treated as a placeholder.
    for (++i; i < sql.size(); ++i) {
        if (sql[i] == close) {
            // A doubled quote stands for itself and stays inside.
            if (i + 1 < sql.size() && sql[i + 1] == close)
                ++i;
            else
                return i + 1;
        }
    }
    return sql.size();
}

std::size_t skipComment(const std::string& sql, std::size_t i) {
    // A line comment stops at the newline, which the caller then copies as ordinary text.
    if (sql.compare(i, 2, "--") == 0) {
        std::size_t end = sql.find('\n', i);
        return end == std::string::npos ? sql.size() : end;
    }
    std::size_t end = sql.find("*/", i + 2);
    return end == std::string::npos ? sql.size() : end + 2;
}

} // namespace

std::string numberedPlaceholders(const std::string& sql, int& count) {
    std::string out;
    out.reserve(sql.size() + 8);
    count = 0;
    std::size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        std::size_t next = i + 1;
        if (c == '\'' || c == '"')
            next = skipQuoted(sql, i, c);
        else if (sql.compare(i, 2, "--") == 0 || sql.compare(i, 2, "/*") == 0)
            next = skipComment(sql, i);
        // A "?" never starts a quote or a comment, so here next is i + 1. Example: "SELECT '?', ?"
        // copies "'?'" whole and turns the last "?" into "$1".
        if (c == '?') {
            out += '$';
            out += std::to_string(++count);
        } else {
            out.append(sql, i, next - i);
        }
        i = next;
    }
    return out;
}

std::optional<std::string> parameterText(const com::Variant& value) {
    switch (value.type()) {
    case com::VarType::Empty:
    case com::VarType::Null:
    case com::VarType::Missing:
        return std::nullopt;
    case com::VarType::Integer:
    case com::VarType::Long:
        return std::to_string(value.toLong());
    case com::VarType::Boolean:
        return value.toBool() ? "-1" : "0";
    case com::VarType::Double: {
        char buffer[32];
        // Seventeen significant digits are enough for the text to parse back to the same double;
        // 0.1 is written as 0.10000000000000001.
        std::snprintf(buffer, sizeof buffer, "%.17g", value.toDouble());
        return std::string(buffer);
    }
    case com::VarType::String:
        return value.toString();
    case com::VarType::Array:
    case com::VarType::Object:
        break;
    }
    throw AuthoringError(err::InvalidArgument, std::string("A value of type ") + com::Variant::typeName(value.type()) +
                                                   " cannot be bound to a statement parameter");
}

std::string withoutSecret(std::string text, const std::string& secret) {
    // An empty secret would be found at every position, so the text is returned unchanged.
    if (secret.empty())
        return text;
    // The search resumes past the eight-character mask, so a mask that itself contains the secret
    // is not matched again.
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 8))
        text.replace(at, secret.size(), "********");
    return text;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A-Z are folded; every other byte, including those of UTF-8 letters, must match
        // exactly.
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

} // namespace qelm::authoring
