#pragma once

#include <com/server.h>
#include <com/unknown.h>

#include <map>
#include <mutex>
#include <string>

namespace qelm::com {

// The component libraries this process has loaded, by registered path.
class LibraryCache final {
public:
    static LibraryCache& instance();

    // Loads the library when needed and creates an object of the class
    // through its class factory. The cache stays locked meanwhile, so a
    // library cannot be unloaded between its factory and its new object.
    HRESULT create(const std::string& path, const Guid& clsid, const Guid& iid, void** object, std::string* error);
    void freeUnused();
    bool isLoaded(const std::string& path);

private:
    struct Library {
        void* handle = nullptr;
        DllGetClassObjectFunction getClassObject = nullptr;
        DllCanUnloadNowFunction canUnloadNow = nullptr;
    };

    HRESULT load(const std::string& path, const Guid& clsid, Library** library, std::string* error);

    std::recursive_mutex m_mutex; // a constructor inside a library may create objects in turn
    std::map<std::string, Library> m_libraries;
};

} // namespace qelm::com
