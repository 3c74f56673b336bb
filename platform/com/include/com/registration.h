#pragma once

#include <com/guid.h>
#include <com/unknown.h>

#include <string>
#include <vector>

namespace qelm::com {

// One creatable class of a library and its default interface.
struct ClassRegistration {
    Guid clsid;
    std::string progId;    // "library.class"
    std::string className; // the class's description: its name
    Guid iid;
    std::string interfaceName;
};

// The library's type library.
struct TypeLibRegistration {
    Guid libid;
    std::string version; // "34.0"
    std::string description;
};

struct ServerRegistration {
    std::string libraryPath; // absolute
    TypeLibRegistration typeLib;
    std::vector<ClassRegistration> classes;
    std::string threadingModel = "Apartment";
};

// Writes the standard registration under HKEY_CLASSES_ROOT:
//   CLSID\{clsid}                     (default) class name
//     InprocServer32                  (default) library path, ThreadingModel
//     ProgID, TypeLib                 (default) ProgID, LIBID
//     Programmable
//   PROGID                            (default) class name
//     CLSID                           (default) CLSID
//   Interface\{iid}                   (default) interface name
//     TypeLib                         (default) LIBID, Version
//   TypeLib\{libid}\{version}         (default) description
//     0\linux                         (default) library path
//     FLAGS "0", HELPDIR              the library's folder
// SELFREG_E_CLASS or SELFREG_E_TYPELIB when the registry refuses a write.
HRESULT registerServer(const ServerRegistration& server);
// Removes those keys, children first; keys already gone are no failure.
// The LIBID key itself goes only when no other version is left under it.
HRESULT unregisterServer(const ServerRegistration& server);

// The absolute path of the shared library (or program) holding `address`.
std::string modulePathOf(const void* address);

} // namespace qelm::com
