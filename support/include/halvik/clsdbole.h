#pragma once

// The support library's class `clsdbole` as its clients see it: the identities
// it is registered under and its default interface `_clsdbole`, whose methods
// stand in this exact slot order after the seven of IUnknown and IDispatch.
// Text is UTF-8. A by-reference parameter is a pointer to the caller's variable;
// the result travels in the last parameter. An optional parameter left out is
// Variant::missing() (for `cMens` and `aListIndex` a null pointer also will do).
// A failure comes back as the HRESULT of an automation error number
// (com::errorNumberResult): 6 overflow, 9 subscript, 13 type mismatch, 91 no
// object, 438 no "hWnd", and the engine's numbers (3191, ...) for the database
// methods. Late-bound callers name the engine objects through daoobjects.h.

#include <com/guid.h>
#include <com/unknown.h>
#include <com/variant.h>

#include <cstdint>
#include <string>

namespace qelm::dao {
class Database;
class TableDef;
} // namespace qelm::dao

namespace qelm::halvik {

using com::HRESULT;
using com::IDispatch;
using com::Variant;
using com::VariantArray;

inline constexpr com::Guid LIBID_halvik = com::Guid::parse("{A02B6ADA-9485-430D-81A6-FF31A7FCEE9F}").value();
inline constexpr const char* kTypeLibVersion = "34.0";
inline constexpr const char* kTypeLibDescription = "Module Connection DB export QELM (v1.0 rc4)";
inline constexpr com::Guid CLSID_clsdbole = com::Guid::parse("{856ABDA1-85A9-4D8E-B248-5A107FEE3E38}").value();
inline constexpr const char* kProgId = "halvik.clsdbole";

// Value types of the registry methods.
enum InTypes : std::int32_t {
    ValNull = 0,
    ValString = 1,
    ValXString = 2,
    ValBinary = 3,
    ValDWord = 4,
    ValLink = 6,
    ValMultiString = 7,
    ValResList = 8,
};

// Root keys of the registry methods: the predefined handles.
enum HKeyRegs : std::int32_t {
    ValClassesRoot = static_cast<std::int32_t>(0x80000000u),
    ValCurrentUser = static_cast<std::int32_t>(0x80000001u),
    ValLocalMachine = static_cast<std::int32_t>(0x80000002u),
    ValUsers = static_cast<std::int32_t>(0x80000003u),
    ValPerformanceData = static_cast<std::int32_t>(0x80000004u),
    ValCurrentConfig = static_cast<std::int32_t>(0x80000005u),
    ValDynData = static_cast<std::int32_t>(0x80000006u),
};

// Automation Boolean: true is -1. The runtime's own type, so that late-bound
// callers receive a Boolean and not an Integer.
using com::VARIANT_BOOL;
using com::VARIANT_FALSE;
using com::VARIANT_TRUE;

class _clsdbole : public IDispatch {
public:
    static constexpr com::Guid iid = com::Guid::parse("{0B75207E-8C30-450C-998D-1D31F182F254}").value();

    // Database building.
    virtual HRESULT AddItemArray(VariantArray* aList, std::string* cName, std::int16_t* nType, std::int16_t* nLeng,
                                 Variant* cMens) = 0;                                       // 7
    virtual HRESULT CreateMDBFile(std::string* cNewNameDataBase, std::int32_t* result) = 0; // 8
    virtual HRESULT CreateTable(dao::Database* db, VariantArray* aList, std::string* cNameTable,
                                Variant* aListIndex) = 0;                                                     // 9
    virtual HRESULT VerTableExist(std::string* cNameTable, dao::Database* db, VARIANT_BOOL* result) = 0;      // 10
    virtual HRESULT VerIndexTableExist(std::string* cNameIndex, dao::TableDef* db, VARIANT_BOOL* result) = 0; // 11
    virtual HRESULT VerFieldTable(dao::TableDef* tb, std::string* cNameField, VARIANT_BOOL* result) = 0;      // 12
    virtual HRESULT ConvIntFieldToText(std::int16_t* nType, std::string* result) = 0;                         // 13
    virtual HRESULT FieldTypeMysqlToMDB(std::int16_t* nType, std::int16_t* result) = 0;                       // 14
    // Files and messages.
    virtual HRESULT FileExist(std::string* cFile, VARIANT_BOOL* result) = 0;         // 15
    virtual HRESULT EraseFile(std::string* cNameFileKill, VARIANT_BOOL* result) = 0; // 16
    virtual HRESULT ShowErrorMessage(std::int32_t* nErr) = 0;                        // 17
    // Folders and paths.
    virtual HRESULT AddDirSep(std::string* strPathName, std::string* result) = 0;    // 18
    virtual HRESULT StripDirSep(std::string* strPathName, std::string* result) = 0;  // 19
    virtual HRESULT GetWindowsDir(std::string* result) = 0;                          // 20
    virtual HRESULT GetWindowsSysDir(std::string* result) = 0;                       // 21
    virtual HRESULT StripTerminator(std::string strString, std::string* result) = 0; // 22
    virtual HRESULT StripFileName(std::string* rsFileName, std::string* result) = 0; // 23
    virtual HRESULT StripPathFile(std::string* rsFileName, std::string* result) = 0; // 24
    // Windows and waits.
    virtual HRESULT FormOnTop(IDispatch** frmObj, VARIANT_BOOL* TopMost) = 0;           // 25
    virtual HRESULT LoadSplash(Variant sCaption) = 0;                                   // 26
    virtual HRESULT unLoadSplash() = 0;                                                 // 27
    virtual HRESULT SplashRefresh() = 0;                                                // 28
    virtual HRESULT SplashMessage(Variant sCaption) = 0;                                // 29
    virtual HRESULT Inkey(double* nWhile, std::int16_t* lDoEvents, double* result) = 0; // 30
    // Registry.
    virtual HRESULT ReadRegistry(std::int32_t Group, std::string Section, std::string key,
                                 std::string* result) = 0; // 31
    virtual HRESULT WriteRegistry(std::int32_t Group, std::string Section, std::string key, InTypes ValType,
                                  Variant Value) = 0; // 32
    virtual HRESULT ReadRegistryGetSubkey(std::int32_t Group, std::string Section, std::int32_t* Idx,
                                          std::string* result) = 0; // 33
    virtual HRESULT ReadRegistryGetAll(std::int32_t Group, std::string Section, std::int32_t* Idx,
                                       Variant* result) = 0;                                        // 34
    virtual HRESULT DeleteSubkey(std::int32_t Group, std::string Section, std::string* result) = 0; // 35
    virtual HRESULT DeleteValue(std::int32_t Group, std::string Section, std::string key,
                                std::string* result) = 0; // 36

protected:
    ~_clsdbole() = default;
};

} // namespace qelm::halvik
