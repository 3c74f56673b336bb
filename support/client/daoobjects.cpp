/*
 * Wraps dao::Database and dao::TableDef values in dispatch objects that expose IDaoDatabase and
 * IDaoTableDef. Each object holds its value as a member and publishes one "Name" property through
 * a static dispatch table. It also hands back a pointer to the value it holds. The two wrap
 * functions are the only way out of this file: each creates an object and returns it through its
 * interface.
 */
#include <halvik/daoobjects.h>

#include <com/dispatchobject.h>
#include <com/errorinfo.h>

namespace qelm::halvik {

namespace {

class DatabaseObject final : public com::DispatchObject<DatabaseObject, IDaoDatabase> {
public:
    explicit DatabaseObject(const dao::Database& database) : m_database(database) {}

    // Built once, on first use, and shared by every DatabaseObject; it maps the property name
    // "Name" to get_Name.
    static const com::DispatchTable<DatabaseObject>& dispatchTable() {
        static const com::DispatchTable<DatabaseObject> table{com::property("Name", &DatabaseObject::get_Name)};
        return table;
    }

    // Points result at this object's own member, so the pointer is usable only while this object
    // lives; a null result is refused with E_POINTER.
    com::HRESULT GetDatabase(dao::Database** result) override {
        if (!result)
            return com::hr::E_POINTER;
        *result = &m_database;
        return com::hr::S_OK;
    }

    com::HRESULT get_Name(std::string* result) {
        return com::guard([&] { *result = m_database.Name(); });
    }

private:
    dao::Database m_database;
};

class TableDefObject final : public com::DispatchObject<TableDefObject, IDaoTableDef> {
public:
    explicit TableDefObject(const dao::TableDef& table) : m_table(table) {}

    static const com::DispatchTable<TableDefObject>& dispatchTable() {
        static const com::DispatchTable<TableDefObject> table{com::property("Name", &TableDefObject::get_Name)};
        return table;
    }

    com::HRESULT GetTableDef(dao::TableDef** result) override {
        if (!result)
            return com::hr::E_POINTER;
        *result = &m_table;
        return com::hr::S_OK;
    }

    com::HRESULT get_Name(std::string* result) {
        return com::guard([&] { *result = m_table.Name(); });
    }

private:
    dao::TableDef m_table;
};

} // namespace

// Creates the object and returns it through its IDaoDatabase interface; wrapTableDef does the same
// for a TableDef.
com::ComPtr<IDaoDatabase> wrapDatabase(const dao::Database& database) {
    com::ComPtr<DatabaseObject> object = DatabaseObject::create(database);
    return com::ComPtr<IDaoDatabase>(object.get());
}

com::ComPtr<IDaoTableDef> wrapTableDef(const dao::TableDef& table) {
    com::ComPtr<TableDefObject> object = TableDefObject::create(table);
    return com::ComPtr<IDaoTableDef>(object.get());
}

} // namespace qelm::halvik
