/*
 * Maps between the engine's field type codes and SQLite's declared column types. declaredType and
 * columnDefinition write the type and constraints for a new column. parseDeclaredType reads a
 * declared type back by looking for keywords in a fixed order. Every type declaredType writes
 * comes back as the same code, and other programs' types get the nearest code.
 */
#include "fieldtype.h"

#include "errors.h"

#include <dao/constants.h>
#include <text/lettercase.h>

#include <charconv>

namespace qelm::dao::detail {
namespace {

bool has(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// The n of "TYPE(n)", or 0.
long sizeIn(const std::string& declared) {
    auto open = declared.find('(');
    if (open == std::string::npos)
        return 0;
    long size = 0;
    std::from_chars(declared.data() + open + 1, declared.data() + declared.size(), size);
    return size;
}

long textSize(long size) {
    // Zero or a negative size means the default of 255.
    return size > 0 ? size : 255;
}

} // namespace

std::string declaredType(int type, long size) {
    switch (type) {
    case dbBoolean:
        return "BOOLEAN";
    case dbByte:
        return "TINYINT";
    case dbInteger:
        return "SMALLINT";
    case dbLong:
        return "INTEGER";
    case dbCurrency:
        return "CURRENCY";
    case dbSingle:
        return "FLOAT";
    case dbDouble:
        return "DOUBLE";
    case dbDate:
        return "DATETIME";
    case dbBinary:
        // The size is written into the type so that parseDeclaredType can read it back.
        return "BLOB(" + std::to_string(textSize(size)) + ")";
    case dbText:
        return "TEXT(" + std::to_string(textSize(size)) + ")";
    case dbLongBinary:
        return "BLOB";
    case dbMemo:
        return "LONGTEXT";
    default:
        throw engineError(err::InvalidFieldType);
    }
}

FieldType parseDeclaredType(std::string_view declaredText) {
    // The order of the tests matters. "LONGTEXT" is tested before "LONG", and TINYINT and SMALLINT
    // before "INT", so "BIGINT" gives dbLong with size 4 while "TINYINT" gives dbByte. Anything
    // unmatched, such as "REAL" or "NUMERIC", gives dbDouble.
    const std::string declared = text::asciiUpperCase(declaredText);
    if (declared.empty())
        return {dbText, 255};
    if (has(declared, "BOOL") || has(declared, "YESNO") || has(declared, "BIT"))
        return {dbBoolean, 1};
    if (has(declared, "LONGTEXT") || has(declared, "MEMO") || has(declared, "CLOB") || has(declared, "NOTE"))
        return {dbMemo, 0};
    if (has(declared, "BLOB") || has(declared, "BINARY") || has(declared, "IMAGE") || has(declared, "OLEOBJECT"))
        return sizeIn(declared) > 0 ? FieldType{dbBinary, sizeIn(declared)} : FieldType{dbLongBinary, 0};
    if (has(declared, "TINYINT") || has(declared, "BYTE"))
        return {dbByte, 1};
    if (has(declared, "SMALLINT") || has(declared, "SHORT"))
        return {dbInteger, 2};
    if (has(declared, "CURRENCY") || has(declared, "MONEY"))
        return {dbCurrency, 8};
    if (has(declared, "DATE") || has(declared, "TIME"))
        return {dbDate, 8};
    if (has(declared, "INT") || has(declared, "LONG") || has(declared, "COUNTER"))
        return {dbLong, 4};
    if (has(declared, "CHAR") || has(declared, "TEXT") || has(declared, "STRING"))
        return {dbText, textSize(sizeIn(declared))};
    if (has(declared, "FLOAT") || has(declared, "SINGLE"))
        return {dbSingle, 4};
    return {dbDouble, 8};
}

bool hasTextAffinity(std::string_view declaredText) {
    const std::string declared = text::asciiUpperCase(declaredText);
    // INT wins over the text words, so "POINT" is not text even though it could sit beside "CHAR".
    if (has(declared, "INT"))
        return false;
    return has(declared, "CHAR") || has(declared, "CLOB") || has(declared, "TEXT");
}

long fieldSize(const FieldType& type) {
    return type.size;
}

bool isTextType(int type) {
    return type == dbText || type == dbMemo;
}

// Inner quotes are doubled: a"b becomes "a""b".
std::string quoteName(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"')
            quoted += c;
    }
    return quoted + "\"";
}

std::string zeroLengthCheck(std::string_view name) {
    return "CHECK (" + quoteName(name) + " <> '')";
}

// For example, ("Name", dbText, 50, false) gives "Name" TEXT(50) COLLATE NOCASE CHECK ("Name" <>
// '') CHECK (length("Name") <= 50).
std::string columnDefinition(std::string_view name, int type, long size, bool allowZeroLength) {
    std::string definition = quoteName(name) + " " + declaredType(type, size);
    // A boolean column never holds NULL, and a row inserted without it reads as false.
    if (type == dbBoolean)
        definition += " NOT NULL DEFAULT 0";
    if (isTextType(type)) {
        // NOCASE folds only ASCII letters when SQLite compares these values.
        definition += " COLLATE NOCASE";
        if (!allowZeroLength)
            definition += " " + zeroLengthCheck(name);
        // Only dbText gets the length check, because memo has no limit. The length( in this CHECK
        // is what constraintError looks for to report FieldTooSmall.
        if (type == dbText)
            definition += " CHECK (length(" + quoteName(name) + ") <= " + std::to_string(textSize(size)) + ")";
    }
    return definition;
}

} // namespace qelm::dao::detail
