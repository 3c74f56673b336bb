#include <halvik/application.h>

#include <com/comerror.h>
#include <com/runtime.h>

#include <mutex>

namespace qelm::halvik {

_clsdbole& application() {
    // Never released: the library's objects must not be torn down by static
    // destruction, after the runtime may have unloaded the library.
    static _clsdbole* shared = nullptr;
    static std::mutex creating;
    std::lock_guard<std::mutex> hold(creating);
    if (shared)
        return *shared;
    com::ComPtr<_clsdbole> created;
    std::string error;
    com::HRESULT result = com::createInstance(kProgId, _clsdbole::iid, created.putVoid(), &error);
    if (com::failed(result))
        throw com::ComError(result, std::string("cannot create the support class ") + kProgId + " (register it with " +
                                        "\"regsvr32 halvik.so\"): " + error);
    shared = created.detach();
    return *shared;
}

} // namespace qelm::halvik
