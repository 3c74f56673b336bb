#pragma once

// Creating objects of registered in-process servers. The class's library is
// found under HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, loaded once per
// process and kept loaded until CoFreeUnusedLibraries finds that the library
// has no live object and no lock left (its DllCanUnloadNow).

#include <com/comptr.h>
#include <com/guid.h>
#include <com/unknown.h>

#include <string>

namespace qelm::com {

// CO_E_CLASSSTRING for a ProgID that is not registered; REGDB_E_READREGDB
// when the registry itself cannot be read (registry::registryFailure says why).
HRESULT CLSIDFromProgID(const std::string& progId, Guid* clsid);

// REGDB_E_READREGDB, REGDB_E_CLASSNOTREG, CO_E_CLASSSTRING (by ProgID),
// CO_E_DLLNOTFOUND (the registered library file is missing), CO_E_ERRORINDLL
// (it is no regular file, is truncated, does not load or has no
// DllGetClassObject), CLASS_E_CLASSNOTAVAILABLE, E_NOINTERFACE.
HRESULT CoCreateInstance(const Guid& clsid, const Guid& iid, void** object);
HRESULT CoCreateInstance(const std::string& progId, const Guid& iid, void** object);

// The same, with a readable text of what failed (class, path, the loader's
// message) in `error`.
HRESULT createInstance(const Guid& clsid, const Guid& iid, void** object, std::string* error);
HRESULT createInstance(const std::string& progId, const Guid& iid, void** object, std::string* error);

// Throws ComError with that text.
template <class Interface = IDispatch> ComPtr<Interface> createObject(const std::string& progId);

// Unloads every loaded library whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// Whether the library at this path is loaded by the runtime now.
bool isLibraryLoaded(const std::string& path);

[[noreturn]] void throwCreationFailure(HRESULT result, const std::string& error);

template <class Interface> ComPtr<Interface> createObject(const std::string& progId) {
    ComPtr<Interface> object;
    std::string error;
    HRESULT result = createInstance(progId, iidOf<Interface>(), object.putVoid(), &error);
    if (failed(result))
        throwCreationFailure(result, error);
    return object;
}

} // namespace qelm::com
