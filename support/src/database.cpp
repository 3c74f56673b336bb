// Building database files and tables from field lists, over the engine layer.
// The engine's errors go back to the caller with their numbers.

#include "clsdboleclass.h"
#include "library.h"
#include "text.h"

#include <com/comerror.h>
#include <com/errorinfo.h>
#include <dao/dbengine.h>
#include <text/lettercase.h>

namespace qelm::halvik {

namespace {

// The library's own engine object.
dao::DBEngine& engine() {
    // Built on first use and shared by every call into the library for the rest of the process.
    static dao::DBEngine instance;
    return instance;
}

// Runs a body that uses the engine: an engine error becomes the method's
// failure with the engine's number and text.
template <class Body> HRESULT engineGuard(Body&& body) noexcept {
    // com::guard turns an exception escaping the body into the method's HRESULT; the inner catch
    // first rethrows an engine error as a ComError carrying the engine's own number and text, so a
    // caller sees, say, 3191 rather than a number of the wrapper's choosing.
    return com::guard([&] {
        try {
            body();
        } catch (const dao::DaoError& error) {
            throw com::ComError::raise(error.number(), error.what());
        }
    });
}

// A null object argument raises automation error 91 with the runtime's text for it; otherwise it
// yields the object itself.
template <class T> T& required(T* object) {
    if (!object)
        throw com::ComError::raise(91, com::comErrorText(com::errorNumberResult(91)));
    return *object;
}

// Each row of the list is one field: column 0 the name, 1 the engine type, 2 the size. A field the
// table already has is skipped, so running CreateTable again over an existing table adds only the
// new fields.
void addFields(_clsdbole& self, dao::TableDef& table, const VariantArray& list) {
    for (std::int32_t row = 0; row <= list.upperBound(0); ++row) {
        std::string name = list.at({row, 0}).toString();
        VARIANT_BOOL exists = VARIANT_FALSE;
        // Called through the interface like any client call; succeed rethrows a failure, which the
        // enclosing guard in CreateTable turns back into its result.
        succeed(self.VerFieldTable(&table, &name, &exists));
        if (exists)
            continue;
        const std::int16_t type = list.at({row, 1}).toInteger();
        dao::Field field = table.CreateField(list.at({row, 0}).toString(), type);
        // Only text fields take their size from column 2, and they also accept empty strings.
        if (type == dao::dbText) {
            field.SetSize(list.at({row, 2}).toLong());
            field.SetAllowZeroLength(true);
        }
        table.Fields().Append(field);
    }
}

// Each row is one index: column 0 the name, 1 an array of field names, 2 the primary flag, 3 the
// unique flag. A name already present, compared ignoring case, is skipped.
void addIndexes(_clsdbole& self, dao::TableDef& table, const VariantArray& list) {
    for (std::int32_t row = 0; row <= list.upperBound(0); ++row) {
        std::string name = list.at({row, 0}).toString();
        VARIANT_BOOL exists = VARIANT_FALSE;
        succeed(self.VerIndexTableExist(&name, &table, &exists));
        if (exists)
            continue;
        dao::Index index = table.CreateIndex(name);
        index.SetPrimary(list.at({row, 2}).toBool());
        index.SetUnique(list.at({row, 3}).toBool());
        for (const Variant& field : list.at({row, 1}).array().elements())
            index.Fields().Append(index.CreateField(field.toString()));
        table.Indexes().Append(index);
    }
}

} // namespace

// Fills the row kept by fieldListRow, which persists between calls, then advances it; CreateTable
// sets it back to 0. With cMens left out or null, column 3 gets the empty text.
HRESULT Clsdbole::AddItemArray(VariantArray* aList, std::string* cName, std::int16_t* nType, std::int16_t* nLeng,
                               Variant* cMens) {
    return com::guard([&] {
        VariantArray& list = required(aList);
        std::int16_t& row = fieldListRow();
        const bool described = cMens && !cMens->isMissing();
        list.at({row, 0}) = *cName;
        list.at({row, 1}) = *nType;
        list.at({row, 2}) = *nLeng;
        list.at({row, 3}) = described ? cMens->toString() : std::string();
        // The row is already written when this check runs, so at kIntegerMax the values are stored
        // but the counter is not incremented; error 6 is raised instead.
        if (row == kIntegerMax)
            throw com::ComError::raise(6, "Overflow");
        ++row;
    });
}

// Engine failures do not come back as a failed HRESULT: result is -1 on success, else the engine's
// error number, else the number of the current exception's error info, with ReservedError when
// that number is 0.
HRESULT Clsdbole::CreateMDBFile(std::string* cNewNameDataBase, std::int32_t* result) {
    return com::guard([&] {
        try {
            engine().CreateDatabase(*cNewNameDataBase, dao::dbLangGeneral, dao::dbVersion30).Close();
            *result = -1;
        } catch (const dao::DaoError& error) {
            *result = error.number();
        } catch (...) {
            const int number = com::errorInfoOfCurrentException().number;
            *result = number != 0 ? number : dao::err::ReservedError;
        }
    });
}

// Reuses the table when VerTableExist finds it, ignoring case, else creates one and appends it
// only after its fields and indexes are added. A failure anywhere skips the final reset, so the
// AddItemArray row counter keeps its value.
HRESULT Clsdbole::CreateTable(dao::Database* db, VariantArray* aList, std::string* cNameTable, Variant* aListIndex) {
    return engineGuard([&] {
        dao::Database& database = required(db);
        VARIANT_BOOL exists = VARIANT_FALSE;
        succeed(self().VerTableExist(cNameTable, &database, &exists));
        dao::TableDef table = exists ? database.TableDefs().Item(*cNameTable) : database.CreateTableDef(*cNameTable);
        addFields(self(), table, required(aList));
        if (aListIndex && !aListIndex->isMissing())
            addIndexes(self(), table, aListIndex->array());
        if (!exists)
            database.TableDefs().Append(table);
        fieldListRow() = 0;
    });
}

HRESULT Clsdbole::VerTableExist(std::string* cNameTable, dao::Database* db, VARIANT_BOOL* result) {
    return engineGuard([&] {
        const dao::TableDefs tables = required(db).TableDefs();
        bool found = false;
        // Stops at the first match; an empty collection gives false.
        for (int i = 0; i < tables.Count() && !found; ++i)
            found = text::equalsIgnoringCase(tables.Item(i).Name(), *cNameTable);
        *result = com::toVariantBool(found);
    });
}

HRESULT Clsdbole::VerIndexTableExist(std::string* cNameIndex, dao::TableDef* db, VARIANT_BOOL* result) {
    return engineGuard([&] {
        const dao::Indexes indexes = required(db).Indexes();
        bool found = false;
        for (int i = 0; i < indexes.Count() && !found; ++i)
            found = text::equalsIgnoringCase(indexes.Item(i).Name(), *cNameIndex);
        *result = com::toVariantBool(found);
    });
}

HRESULT Clsdbole::VerFieldTable(dao::TableDef* tb, std::string* cNameField, VARIANT_BOOL* result) {
    return engineGuard([&] {
        const dao::Fields fields = required(tb).Fields();
        bool found = false;
        // Unlike the table and index tests, this comparison is case-sensitive.
        for (int i = 0; i < fields.Count() && !found; ++i)
            found = fields.Item(i).Name() == *cNameField;
        *result = com::toVariantBool(found);
    });
}

} // namespace qelm::halvik
