#pragma once

#include <string>
#include <string_view>

namespace qelm::dao::detail {

struct FieldType {
    int type = 0; // DataTypeEnum
    long size = 0;
};

// The declared column type that keeps a field type readable back: "TEXT(50)",
// "INTEGER", ...; error 3259 for a code the engine does not offer.
std::string declaredType(int type, long size);
// The field type of a declared column type, ours or another program's.
FieldType parseDeclaredType(std::string_view declared);
// SQLite's rule: the declared type gives the column text affinity.
bool hasTextAffinity(std::string_view declared);
// The size the engine reports for a field of that type.
long fieldSize(const FieldType& type);
bool isTextType(int type);

// A name quoted for SQLite: "name", inner quotes doubled.
std::string quoteName(std::string_view name);
// The column's definition in CREATE TABLE or ALTER TABLE ADD COLUMN.
std::string columnDefinition(std::string_view name, int type, long size, bool allowZeroLength);
// The constraint columnDefinition writes when the empty text is refused.
std::string zeroLengthCheck(std::string_view name);

} // namespace qelm::dao::detail
