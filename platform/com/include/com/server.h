#pragma once

// What a component library declares once to become an in-process server:
//
//     const qelm::com::ComServer& calcServer() {
//         static const qelm::com::ComServer server{
//             {kLibid, "1.0", "Test components"},
//             {qelm::com::serverClass<Calc>({kClsid, "qelmtest.calc", "calc", _calc::iid, "_calc"})},
//         };
//         return server;
//     }
//     QELM_COM_SERVER(calcServer)
//
// The macro exports, with C linkage, the self-registration marker
// `OLESelfRegister` and the four entry points DllRegisterServer,
// DllUnregisterServer, DllGetClassObject and DllCanUnloadNow.

#include <com/classfactory.h>
#include <com/registration.h>
#include <com/unknown.h>

#include <string>
#include <vector>

namespace qelm::com {

struct ServerClass {
    ClassRegistration registration;
    HRESULT (*getFactory)(const Guid& iid, void** object) = nullptr;
};

template <class T> ServerClass serverClass(ClassRegistration registration) {
    return {std::move(registration), &ClassFactory<T>::get};
}

struct ComServer {
    TypeLibRegistration typeLib;
    std::vector<ServerClass> classes;
    std::string threadingModel = "Apartment";
};

// The entry points as a loader finds them.
inline constexpr const char* kSelfRegisterMarker = "OLESelfRegister";
inline constexpr const char* kDllRegisterServer = "DllRegisterServer";
inline constexpr const char* kDllUnregisterServer = "DllUnregisterServer";
inline constexpr const char* kDllGetClassObject = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";
using DllRegisterServerFunction = HRESULT (*)();
using DllGetClassObjectFunction = HRESULT (*)(const Guid& clsid, const Guid& iid, void** object);
using DllCanUnloadNowFunction = HRESULT (*)();

// What the entry points do; `inLibrary` is an address inside the library,
// from which it finds its own path.
namespace server {
ServerRegistration registrationOf(const ComServer& server, const void* inLibrary);
HRESULT registerServer(const ComServer& server, const void* inLibrary) noexcept;
HRESULT unregisterServer(const ComServer& server, const void* inLibrary) noexcept;
HRESULT getClassObject(const ComServer& server, const Guid& clsid, const Guid& iid, void** object) noexcept;
HRESULT canUnloadNow() noexcept;
} // namespace server

} // namespace qelm::com

#define QELM_COM_API __attribute__((visibility("default")))

#define QELM_COM_SERVER(serverFunction)                                                                                \
    extern "C" {                                                                                                       \
    QELM_COM_API extern const char OLESelfRegister[];                                                                  \
    __attribute__((used)) const char OLESelfRegister[] = "OLESelfRegister";                                            \
    QELM_COM_API qelm::com::HRESULT DllRegisterServer() {                                                              \
        return qelm::com::server::registerServer(serverFunction(), OLESelfRegister);                                   \
    }                                                                                                                  \
    QELM_COM_API qelm::com::HRESULT DllUnregisterServer() {                                                            \
        return qelm::com::server::unregisterServer(serverFunction(), OLESelfRegister);                                 \
    }                                                                                                                  \
    QELM_COM_API qelm::com::HRESULT DllGetClassObject(const qelm::com::Guid& clsid, const qelm::com::Guid& iid,        \
                                                      void** object) {                                                 \
        return qelm::com::server::getClassObject(serverFunction(), clsid, iid, object);                                \
    }                                                                                                                  \
    QELM_COM_API qelm::com::HRESULT DllCanUnloadNow() {                                                                \
        return qelm::com::server::canUnloadNow();                                                                      \
    }                                                                                                                  \
    }
