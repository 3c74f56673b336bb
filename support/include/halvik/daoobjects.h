#pragma once

// Engine objects as late-bound callers pass them to `clsdbole`: CreateTable
// and the Ver* tests take a Database or a TableDef, which travel by name as
// objects answering these interfaces. Calls through `_clsdbole` pass the
// engine objects themselves.

#include <com/comptr.h>
#include <com/guid.h>
#include <com/unknown.h>
#include <dao/database.h>
#include <dao/tabledef.h>

namespace qelm::halvik {

class IDaoDatabase : public com::IDispatch {
public:
    static constexpr com::Guid iid = com::Guid::parse("{B2FC2466-2CAC-49E5-8140-BA76472AFA36}").value();
    // The database, owned by the object and valid while the object lives.
    virtual com::HRESULT GetDatabase(dao::Database** result) = 0;

protected:
    ~IDaoDatabase() = default;
};

class IDaoTableDef : public com::IDispatch {
public:
    static constexpr com::Guid iid = com::Guid::parse("{FFA24F91-5124-49BB-AA01-40277F77D4B9}").value();
    virtual com::HRESULT GetTableDef(dao::TableDef** result) = 0;

protected:
    ~IDaoTableDef() = default;
};

// Objects holding a copy of the handle (the same open database or table);
// each also answers the property "Name".
com::ComPtr<IDaoDatabase> wrapDatabase(const dao::Database& database);
com::ComPtr<IDaoTableDef> wrapTableDef(const dao::TableDef& table);

} // namespace qelm::halvik
