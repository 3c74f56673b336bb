// A library with the four entry points but without the self-registration
// marker: the registration tool must refuse it and call nothing.

#include <com/unknown.h>

#include <cstdio>

extern "C" {
__attribute__((visibility("default"))) qelm::com::HRESULT DllRegisterServer() {
    std::fputs("DllRegisterServer of a library without the marker was called\n", stderr);
    return 0;
}
__attribute__((visibility("default"))) qelm::com::HRESULT DllUnregisterServer() {
    return 0;
}
__attribute__((visibility("default"))) qelm::com::HRESULT DllGetClassObject(const qelm::com::Guid&,
                                                                            const qelm::com::Guid&, void** object) {
    *object = nullptr;
    return qelm::com::hr::CLASS_E_CLASSNOTAVAILABLE;
}
__attribute__((visibility("default"))) qelm::com::HRESULT DllCanUnloadNow() {
    return 0;
}
}
