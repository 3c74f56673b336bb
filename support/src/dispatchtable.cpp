// The class's members by name. The engine objects of CreateTable and the
// Ver* tests travel as objects answering IDaoDatabase or IDaoTableDef.

#include "clsdboleclass.h"

#include <halvik/daoobjects.h>

#include <com/comerror.h>

namespace qelm::halvik {

namespace {

using com::ParamSpec;
using com::ParamType;
using com::Passing;

// Takes the dispatch object out of a Variant argument: no object gives error 91, and an object
// that does not answer Interface gives 13, type mismatch.
template <class Interface> com::ComPtr<Interface> engineObject(const Variant& argument) {
    IDispatch* object = argument.object();
    if (!object)
        throw com::ComError::raise(91, com::comErrorText(com::errorNumberResult(91)));
    com::ComPtr<Interface> wanted;
    if (com::failed(object->QueryInterface(Interface::iid, wanted.putVoid())))
        throw com::ComError::raise(13, "Type mismatch");
    return wanted;
}

// holder keeps the wrapping object alive, and with it the database it owns, so the raw pointer
// returned is usable only while the caller keeps holder.
dao::Database* databaseOf(const Variant& argument, com::ComPtr<IDaoDatabase>& holder) {
    holder = engineObject<IDaoDatabase>(argument);
    dao::Database* database = nullptr;
    succeed(holder->GetDatabase(&database));
    return database;
}

// Same as databaseOf for a table argument; the pointer is tied to holder's lifetime in the same
// way.
dao::TableDef* tableOf(const Variant& argument, com::ComPtr<IDaoTableDef>& holder) {
    holder = engineObject<IDaoTableDef>(argument);
    dao::TableDef* table = nullptr;
    succeed(holder->GetTableDef(&table));
    return table;
}

// Specs for the by-reference object and string parameters of the four methods whose engine
// arguments must be unwrapped.
ParamSpec object(const char* name) {
    return {name, ParamType::Object, Passing::ByRef};
}
ParamSpec text(const char* name) {
    return {name, ParamType::String, Passing::ByRef};
}

// A text argument passed by reference, read and written back around the call.
template <class Call> Variant withText(Variant& argument, Call&& call) {
    // The text is copied out of the Variant and the call may change it; the new value is stored
    // back so a by-reference caller sees it. A throw from call skips the write-back.
    std::string value = argument.toString();
    Variant result = call(&value);
    argument = value;
    return result;
}

// Kept as a VARIANT_BOOL, -1 for true, so late-bound callers receive a Boolean.
Variant boolean(VARIANT_BOOL value) {
    return Variant(value);
}

// Arguments arrive in declared order: db, aList, cNameTable, aListIndex. args[3] is passed as it
// stands, so a left-out index list reaches CreateTable as missing and no indexes are added.
Variant createTable(Clsdbole& self, std::vector<Variant>& args) {
    com::ComPtr<IDaoDatabase> holder;
    dao::Database* db = databaseOf(args[0], holder);
    return withText(args[2], [&](std::string* name) {
        succeed(self.CreateTable(db, &args[1].array(), name, &args[3]));
        return Variant();
    });
}

// The name comes first and the database second, matching the method's own order.
Variant verTableExist(Clsdbole& self, std::vector<Variant>& args) {
    com::ComPtr<IDaoDatabase> holder;
    dao::Database* db = databaseOf(args[1], holder);
    return withText(args[0], [&](std::string* name) {
        VARIANT_BOOL found = VARIANT_FALSE;
        succeed(self.VerTableExist(name, db, &found));
        return boolean(found);
    });
}

// The second argument, though named db, must answer IDaoTableDef, or the call fails with error 13.
Variant verIndexTableExist(Clsdbole& self, std::vector<Variant>& args) {
    com::ComPtr<IDaoTableDef> holder;
    dao::TableDef* table = tableOf(args[1], holder);
    return withText(args[0], [&](std::string* name) {
        VARIANT_BOOL found = VARIANT_FALSE;
        succeed(self.VerIndexTableExist(name, table, &found));
        return boolean(found);
    });
}

// Here the table comes first and the name second, the reverse of VerIndexTableExist.
Variant verFieldTable(Clsdbole& self, std::vector<Variant>& args) {
    com::ComPtr<IDaoTableDef> holder;
    dao::TableDef* table = tableOf(args[0], holder);
    return withText(args[1], [&](std::string* name) {
        VARIANT_BOOL found = VARIANT_FALSE;
        succeed(self.VerFieldTable(table, name, &found));
        return boolean(found);
    });
}

} // namespace

// Built once, on the first call. Methods given as member pointers are bound by their parameter
// names; CreateTable and the three Ver* tests take explicit specs plus one of the adapters above,
// which unwrap the engine objects before calling through the class.
const com::DispatchTable<Clsdbole>& Clsdbole::dispatchTable() {
    using com::method;
    using com::optional;
    // optional marks a parameter a late-bound caller may leave out, which the method then receives
    // as Variant::missing().
    static const com::DispatchTable<Clsdbole> table{
        method("AddItemArray", &Clsdbole::AddItemArray, {"aList", "cName", "nType", "nLeng", optional("cMens")}),
        method("CreateMDBFile", &Clsdbole::CreateMDBFile, {"cNewNameDataBase"}),
        method("CreateTable",
               {object("db"),
                {"aList", ParamType::Array, Passing::ByRef},
                text("cNameTable"),
                {"aListIndex", ParamType::Variant, Passing::ByRef, true}},
               createTable),
        method("VerTableExist", {text("cNameTable"), object("db")}, verTableExist),
        method("VerIndexTableExist", {text("cNameIndex"), object("db")}, verIndexTableExist),
        method("VerFieldTable", {object("tb"), text("cNameField")}, verFieldTable),
        method("ConvIntFieldToText", &Clsdbole::ConvIntFieldToText, {"nType"}),
        method("FieldTypeMysqlToMDB", &Clsdbole::FieldTypeMysqlToMDB, {"nType"}),
        method("FileExist", &Clsdbole::FileExist, {"cFile"}),
        method("EraseFile", &Clsdbole::EraseFile, {"cNameFileKill"}),
        method("ShowErrorMessage", &Clsdbole::ShowErrorMessage, {"nErr"}),
        method("AddDirSep", &Clsdbole::AddDirSep, {"strPathName"}),
        method("StripDirSep", &Clsdbole::StripDirSep, {"strPathName"}),
        method("GetWindowsDir", &Clsdbole::GetWindowsDir),
        method("GetWindowsSysDir", &Clsdbole::GetWindowsSysDir),
        method("StripTerminator", &Clsdbole::StripTerminator, {"strString"}),
        method("StripFileName", &Clsdbole::StripFileName, {"rsFileName"}),
        method("StripPathFile", &Clsdbole::StripPathFile, {"rsFileName"}),
        method("FormOnTop", &Clsdbole::FormOnTop, {"frmObj", "TopMost"}),
        method("LoadSplash", &Clsdbole::LoadSplash, {optional("sCaption")}),
        method("unLoadSplash", &Clsdbole::unLoadSplash),
        method("SplashRefresh", &Clsdbole::SplashRefresh),
        method("SplashMessage", &Clsdbole::SplashMessage, {optional("sCaption")}),
        method("Inkey", &Clsdbole::Inkey, {"nWhile", "lDoEvents"}),
        method("ReadRegistry", &Clsdbole::ReadRegistry, {"Group", "Section", "key"}),
        method("WriteRegistry", &Clsdbole::WriteRegistry, {"Group", "Section", "key", "ValType", "Value"}),
        method("ReadRegistryGetSubkey", &Clsdbole::ReadRegistryGetSubkey, {"Group", "Section", "Idx"}),
        method("ReadRegistryGetAll", &Clsdbole::ReadRegistryGetAll, {"Group", "Section", "Idx"}),
        method("DeleteSubkey", &Clsdbole::DeleteSubkey, {"Group", "Section"}),
        method("DeleteValue", &Clsdbole::DeleteValue, {"Group", "Section", "key"}),
    };
    return table;
}

} // namespace qelm::halvik
