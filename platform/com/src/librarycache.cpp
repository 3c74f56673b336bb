/*
 * Keeps one loaded component library per registered path and creates objects through its class
 * factory. create holds the recursive mutex while load returns a cached entry or loads the
 * library. Before loading, load checks that a path containing a slash exists and passes
 * libraryFileProblem, then opens it and looks up both entry points. freeUnused closes and forgets
 * each library whose unload entry point returns S_OK.
 */
#include "librarycache.h"

#include <com/comerror.h>
#include <com/comptr.h>
#include <com/libraryfile.h>

#include <dlfcn.h>

#include <filesystem>

namespace qelm::com {

LibraryCache& LibraryCache::instance() {
    // A function-local static: built once on first use, with its initialisation guarded by the
    // language.
    static LibraryCache cache;
    return cache;
}

HRESULT LibraryCache::load(const std::string& path, const Guid& clsid, Library** library, std::string* error) {
    // A cached library is reused without checking its file again. load runs only with m_mutex held
    // by create.
    if (auto found = m_libraries.find(path); found != m_libraries.end()) {
        *library = &found->second;
        return hr::S_OK;
    }
    // A bare name is searched for as the loader does; a path must exist.
    std::error_code ignored;
    if (path.find('/') != std::string::npos && !std::filesystem::exists(path, ignored))
        return failWithText(hr::CO_E_DLLNOTFOUND,
                            comErrorText(hr::CO_E_DLLNOTFOUND) + ": class " + clsid.toString() +
                                " is registered with \"" + path + "\", which does not exist",
                            error);
    // A bare name is a system library the loader finds in its own folders.
    if (path.find('/') != std::string::npos)
        if (const std::string problem = libraryFileProblem(path); !problem.empty())
            return failWithText(hr::CO_E_ERRORINDLL,
                                comErrorText(hr::CO_E_ERRORINDLL) + ": \"" + path +
                                    "\" could not be loaded: the file " + problem,
                                error);
    // RTLD_NOW resolves every symbol here, so a missing one fails this call instead of a later
    // one. RTLD_LOCAL keeps the library's symbols out of the global scope used for later loads.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        return failWithText(hr::CO_E_ERRORINDLL,
                            comErrorText(hr::CO_E_ERRORINDLL) + ": \"" + path +
                                "\" could not be loaded: " + (reason ? reason : "unknown reason"),
                            error);
    }
    auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, kDllGetClassObject));
    // The unload entry point may be absent; such a library is never closed by freeUnused.
    auto canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(handle, kDllCanUnloadNow));
    if (!getClassObject) {
        dlclose(handle);
        return failWithText(
            hr::CO_E_ERRORINDLL,
            comErrorText(hr::CO_E_ERRORINDLL) + ": \"" + path + "\" has no entry point " + kDllGetClassObject, error);
    }
    *library = &(m_libraries[path] = Library{handle, getClassObject, canUnloadNow});
    return hr::S_OK;
}

HRESULT LibraryCache::create(const std::string& path, const Guid& clsid, const Guid& iid, void** object,
                             std::string* error) {
    std::lock_guard lock(m_mutex);
    Library* library = nullptr;
    if (HRESULT loaded = load(path, clsid, &library, error); failed(loaded))
        return loaded;

    ComPtr<IClassFactory> factory;
    HRESULT result = library->getClassObject(clsid, IID_IClassFactory, factory.putVoid());
    // A success result that still leaves the factory null is reported as
    // CLASS_E_CLASSNOTAVAILABLE.
    if (failed(result) || !factory)
        return failWithText(failed(result) ? result : hr::CLASS_E_CLASSNOTAVAILABLE,
                            comErrorText(failed(result) ? result : hr::CLASS_E_CLASSNOTAVAILABLE) + ": \"" + path +
                                "\" does not serve class " + clsid.toString(),
                            error);
    // No outer object is passed, so the new object is created without aggregation.
    result = factory->CreateInstance(nullptr, iid, object);
    if (result == hr::E_NOINTERFACE)
        return failWithText(result,
                            comErrorText(result) + ": class " + clsid.toString() + " does not implement interface " +
                                iid.toString(),
                            error);
    if (failed(result))
        return failWithText(result, comErrorText(result) + ": creating class " + clsid.toString(), error);
    return result;
}

void LibraryCache::freeUnused() {
    std::lock_guard lock(m_mutex);
    for (auto it = m_libraries.begin(); it != m_libraries.end();) {
        Library& library = it->second;
        // erase returns the following iterator, so the loop advances itself only when the library
        // is kept.
        if (library.canUnloadNow && library.canUnloadNow() == hr::S_OK) {
            dlclose(library.handle);
            it = m_libraries.erase(it);
        } else {
            ++it;
        }
    }
}

bool LibraryCache::isLoaded(const std::string& path) {
    std::lock_guard lock(m_mutex);
    return m_libraries.count(path) != 0;
}

} // namespace qelm::com
