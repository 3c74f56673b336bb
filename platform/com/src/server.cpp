/*
 * Implements the exported entry points of an in-process server from a ComServer description.
 * Registration data is built from the server's class list plus the path of the module containing
 * inLibrary, and class objects are found by a linear CLSID match. Each entry point is noexcept and
 * turns exceptions into HRESULTs.
 */
#include <com/comerror.h>
#include <com/module.h>
#include <com/server.h>

namespace qelm::com::server {

ServerRegistration registrationOf(const ComServer& server, const void* inLibrary) {
    ServerRegistration registration;
    registration.libraryPath = modulePathOf(inLibrary);
    registration.typeLib = server.typeLib;
    registration.threadingModel = server.threadingModel;
    for (const ServerClass& entry : server.classes)
        registration.classes.push_back(entry.registration);
    return registration;
}

HRESULT registerServer(const ComServer& server, const void* inLibrary) noexcept {
    try {
        ServerRegistration registration = registrationOf(server, inLibrary);
        // An empty library path is refused before any registration is attempted.
        if (registration.libraryPath.empty())
            return hr::SELFREG_E_CLASS;
        return com::registerServer(registration);
    } catch (...) {
        return hr::SELFREG_E_CLASS;
    }
}

HRESULT unregisterServer(const ComServer& server, const void* inLibrary) noexcept {
    try {
        return com::unregisterServer(registrationOf(server, inLibrary));
    } catch (...) {
        return hr::SELFREG_E_CLASS;
    }
}

HRESULT getClassObject(const ComServer& server, const Guid& clsid, const Guid& iid, void** object) noexcept {
    if (!object)
        return hr::E_POINTER;
    *object = nullptr;
    try {
        for (const ServerClass& entry : server.classes)
            if (entry.registration.clsid == clsid)
                return entry.getFactory(iid, object);
        // Reached when no class matches; if a CLSID appears twice, the first entry wins.
        return hr::CLASS_E_CLASSNOTAVAILABLE;
    } catch (...) {
        return hr::E_OUTOFMEMORY;
    }
}

HRESULT canUnloadNow() noexcept {
    return Module::canUnloadNow() ? hr::S_OK : hr::S_FALSE;
}

} // namespace qelm::com::server
