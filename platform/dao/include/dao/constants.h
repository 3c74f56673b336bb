#pragma once

#include <cstdint>

namespace qelm::dao {

// Field type codes, as the engine publishes them and as field lists carry them.
enum DataTypeEnum : std::int16_t {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
};

// Options of CreateDatabase: the file format version. Both make the same SQLite file.
constexpr int dbVersion30 = 32;
constexpr int dbVersion40 = 64;

// The general sort order and code page; the only locale files are made with.
inline constexpr const char* dbLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// TableDef attribute of the engine's own tables.
constexpr std::int32_t dbSystemObject = static_cast<std::int32_t>(0x80000002u);

// DBEngine options: how long a locked file is waited for (retries times delay in ms).
constexpr int dbLockRetry = 57;
constexpr int dbLockDelay = 63;

} // namespace qelm::dao
