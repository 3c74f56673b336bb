#pragma once

// The class `clsdbole` behind `_clsdbole`. Its methods are spread over one
// source file per concern: folders and paths, files, messages, the splash,
// windows and waits, the registry, database building.

#include <halvik/clsdbole.h>

#include <com/dispatchobject.h>

#include <cstdint>
#include <string>

namespace qelm::halvik {

class Clsdbole final : public com::DispatchObject<Clsdbole, _clsdbole> {
public:
    static const com::DispatchTable<Clsdbole>& dispatchTable();

    // Database building (database.cpp, fieldtypes.cpp).
    HRESULT AddItemArray(VariantArray* aList, std::string* cName, std::int16_t* nType, std::int16_t* nLeng,
                         Variant* cMens) override;
    HRESULT CreateMDBFile(std::string* cNewNameDataBase, std::int32_t* result) override;
    HRESULT CreateTable(dao::Database* db, VariantArray* aList, std::string* cNameTable, Variant* aListIndex) override;
    HRESULT VerTableExist(std::string* cNameTable, dao::Database* db, VARIANT_BOOL* result) override;
    HRESULT VerIndexTableExist(std::string* cNameIndex, dao::TableDef* db, VARIANT_BOOL* result) override;
    HRESULT VerFieldTable(dao::TableDef* tb, std::string* cNameField, VARIANT_BOOL* result) override;
    HRESULT ConvIntFieldToText(std::int16_t* nType, std::string* result) override;
    HRESULT FieldTypeMysqlToMDB(std::int16_t* nType, std::int16_t* result) override;
    // Files and messages (files.cpp, messages.cpp).
    HRESULT FileExist(std::string* cFile, VARIANT_BOOL* result) override;
    HRESULT EraseFile(std::string* cNameFileKill, VARIANT_BOOL* result) override;
    HRESULT ShowErrorMessage(std::int32_t* nErr) override;
    // Folders and paths (folders.cpp, paths.cpp).
    HRESULT AddDirSep(std::string* strPathName, std::string* result) override;
    HRESULT StripDirSep(std::string* strPathName, std::string* result) override;
    HRESULT GetWindowsDir(std::string* result) override;
    HRESULT GetWindowsSysDir(std::string* result) override;
    HRESULT StripTerminator(std::string strString, std::string* result) override;
    HRESULT StripFileName(std::string* rsFileName, std::string* result) override;
    HRESULT StripPathFile(std::string* rsFileName, std::string* result) override;
    // Windows and waits (windows.cpp, splash.cpp).
    HRESULT FormOnTop(IDispatch** frmObj, VARIANT_BOOL* TopMost) override;
    HRESULT LoadSplash(Variant sCaption) override;
    HRESULT unLoadSplash() override;
    HRESULT SplashRefresh() override;
    HRESULT SplashMessage(Variant sCaption) override;
    HRESULT Inkey(double* nWhile, std::int16_t* lDoEvents, double* result) override;
    // Registry (registrymethods.cpp).
    HRESULT ReadRegistry(std::int32_t Group, std::string Section, std::string key, std::string* result) override;
    HRESULT WriteRegistry(std::int32_t Group, std::string Section, std::string key, InTypes ValType,
                          Variant Value) override;
    HRESULT ReadRegistryGetSubkey(std::int32_t Group, std::string Section, std::int32_t* Idx,
                                  std::string* result) override;
    HRESULT ReadRegistryGetAll(std::int32_t Group, std::string Section, std::int32_t* Idx, Variant* result) override;
    HRESULT DeleteSubkey(std::int32_t Group, std::string Section, std::string* result) override;
    HRESULT DeleteValue(std::int32_t Group, std::string Section, std::string key, std::string* result) override;

private:
    // Neither has a slot nor a dispatch identifier.
    std::string GetErrorMessage(std::int32_t* nErr);
    void SplashShow(bool show, const Variant& caption = Variant::missing());

    // The class calls itself through its own interface.
    _clsdbole& self() { return *this; }
};

} // namespace qelm::halvik

namespace qelm::halvik {

// For calls the class makes to itself: a failure goes on to the caller.
inline void succeed(HRESULT result) {
    if (com::failed(result))
        com::throwMethodFailure(result);
}

} // namespace qelm::halvik
