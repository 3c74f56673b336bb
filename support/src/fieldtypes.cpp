// The field type tables: engine codes by name, and the engine code for a
// type code of a MySQL result set.

#include "clsdboleclass.h"

#include <com/errorinfo.h>
#include <dao/constants.h>

namespace qelm::halvik {

namespace {

const char* typeName(std::int16_t type) {
    switch (type) {
    case dao::dbBoolean:
        return "dbBoolean";
    case dao::dbByte:
        return "dbByte";
    case dao::dbInteger:
        return "dbInteger";
    case dao::dbLong:
        return "dbLong";
    case dao::dbCurrency:
        return "dbCurrency";
    case dao::dbSingle:
        return "dbSingle";
    case dao::dbDouble:
        return "dbDouble";
    case dao::dbDate:
        return "dbDate";
    case dao::dbText:
        return "dbText";
    case dao::dbLongBinary:
        return "dbLongBinary";
    case dao::dbMemo:
        return "dbMemo";
    default:
        return "";
    }
}

// 252, 253 and 254 are the MySQL client's blob/text, variable and fixed string.
std::int16_t engineType(std::int16_t mysqlType) {
    if ((mysqlType >= 1 && mysqlType <= 8) || mysqlType == 11)
        return mysqlType;
    switch (mysqlType) {
    case 252:
        return dao::dbMemo;
    case 253:
    case 254:
        return dao::dbText;
    default:
        return 0;
    }
}

} // namespace

HRESULT Clsdbole::ConvIntFieldToText(std::int16_t* nType, std::string* result) {
    return com::guard([&] { *result = typeName(*nType); });
}

HRESULT Clsdbole::FieldTypeMysqlToMDB(std::int16_t* nType, std::int16_t* result) {
    return com::guard([&] { *result = engineType(*nType); });
}

} // namespace qelm::halvik
