/*
 * Writes and removes the registry entries under HKEY_CLASSES_ROOT that let a library's classes be
 * found by class id, ProgID and interface, plus its type library entries. registerServer writes
 * class by class, stopping at the first failure, then writes the type library. unregisterServer
 * deletes the same keys and continues past failures. It removes the type library's id key only
 * when no other version remains below it.
 */
#include <com/registration.h>

#include <registry/registry.h>

#include <dlfcn.h>

#include <filesystem>

namespace qelm::com {

namespace reg = qelm::registry;

namespace {

// Owns an opened registry key and closes it on destruction only if create or open succeeded;
// copying is disabled so the key is closed exactly once.
class KeyHandle final {
public:
    KeyHandle() = default;
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    ~KeyHandle() {
        if (m_open)
            reg::RegCloseKey(m_key);
    }

    bool create(const std::string& path) {
        return m_open = reg::RegCreateKeyA(reg::HKEY_CLASSES_ROOT, path.c_str(), &m_key) == reg::ERROR_SUCCESS;
    }
    bool open(const std::string& path) {
        return m_open = reg::RegOpenKeyA(reg::HKEY_CLASSES_ROOT, path.c_str(), &m_key) == reg::ERROR_SUCCESS;
    }

    bool setText(const char* name, const std::string& text) {
        // The size counts the terminating zero, as REG_SZ data stores it.
        return reg::RegSetValueExA(m_key, name, 0, reg::REG_SZ, reinterpret_cast<const reg::BYTE*>(text.c_str()),
                                   static_cast<reg::DWORD>(text.size() + 1)) == reg::ERROR_SUCCESS;
    }

    reg::HKEY handle() const { return m_key; }

private:
    reg::HKEY m_key = 0;
    bool m_open = false;
};

// Creates the key HKEY_CLASSES_ROOT\path with its default value (when given)
// and one named value (when given).
bool writeKey(const std::string& path, const std::string* defaultValue, const char* name = nullptr,
              const std::string& value = {}) {
    KeyHandle key;
    if (!key.create(path))
        return false;
    // An empty value name addresses the key's default value.
    if (defaultValue && !key.setText("", *defaultValue))
        return false;
    // Without a name the key is complete once created; with one, that named value is written too.
    return !name || key.setText(name, value);
}

bool writeDefault(const std::string& path, const std::string& value) {
    return writeKey(path, &value);
}

// Deletes a key and everything below it; a missing key is no failure.
bool deleteTree(const std::string& path) {
    reg::LONG result = reg::RegDeleteTreeA(reg::HKEY_CLASSES_ROOT, path.c_str());
    return result == reg::ERROR_SUCCESS || result == reg::ERROR_FILE_NOT_FOUND;
}

bool hasSubKeys(const std::string& path) {
    KeyHandle key;
    char name[512];
    // Success reading the subkey at index 0 means at least one exists. A key that cannot be opened
    // counts as having none.
    return key.open(path) && reg::RegEnumKeyA(key.handle(), 0, name, sizeof name) == reg::ERROR_SUCCESS;
}

std::string folderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

bool registerClass(const ServerRegistration& server, const ClassRegistration& entry) {
    const std::string clsidKey = "CLSID\\" + entry.clsid.toString();
    const std::string clsid = entry.clsid.toString();
    const std::string libid = server.typeLib.libid.toString();
    // The && chain stops at the first failed write, and keys already written stay in place.
    return writeDefault(clsidKey, entry.className) &&
           writeKey(clsidKey + "\\InprocServer32", &server.libraryPath, "ThreadingModel", server.threadingModel) &&
           writeDefault(clsidKey + "\\ProgID", entry.progId) && writeDefault(clsidKey + "\\TypeLib", libid) &&
           writeKey(clsidKey + "\\Programmable", nullptr) && writeDefault(entry.progId, entry.className) &&
           writeDefault(entry.progId + "\\CLSID", clsid) &&
           writeDefault("Interface\\" + entry.iid.toString(), entry.interfaceName) &&
           writeKey("Interface\\" + entry.iid.toString() + "\\TypeLib", &libid, "Version", server.typeLib.version);
}

bool registerTypeLib(const ServerRegistration& server) {
    const std::string versionKey = "TypeLib\\" + server.typeLib.libid.toString() + "\\" + server.typeLib.version;
    // The type library is registered under its id and version, with the library path under the
    // "0\linux" subkey and the library's folder as HELPDIR.
    return writeDefault(versionKey, server.typeLib.description) &&
           writeDefault(versionKey + "\\0\\linux", server.libraryPath) && writeDefault(versionKey + "\\FLAGS", "0") &&
           writeDefault(versionKey + "\\HELPDIR", folderOf(server.libraryPath));
}

} // namespace

HRESULT registerServer(const ServerRegistration& server) {
    for (const ClassRegistration& entry : server.classes)
        if (!registerClass(server, entry))
            return hr::SELFREG_E_CLASS;
    return registerTypeLib(server) ? hr::S_OK : hr::SELFREG_E_TYPELIB;
}

HRESULT unregisterServer(const ServerRegistration& server) {
    bool classesGone = true;
    for (const ClassRegistration& entry : server.classes) {
        // The delete is evaluated before the &&, so an earlier failure never skips the remaining
        // deletes; the flag only remembers that one failed.
        classesGone = deleteTree("CLSID\\" + entry.clsid.toString()) && classesGone;
        classesGone = deleteTree(entry.progId) && classesGone;
        classesGone = deleteTree("Interface\\" + entry.iid.toString()) && classesGone;
    }
    const std::string libidKey = "TypeLib\\" + server.typeLib.libid.toString();
    bool typeLibGone = deleteTree(libidKey + "\\" + server.typeLib.version);
    // The id key is removed only when no other version of the type library remains registered
    // beneath it.
    if (typeLibGone && !hasSubKeys(libidKey))
        typeLibGone = deleteTree(libidKey);
    // A class failure takes precedence over a type library failure in the returned result.
    if (!classesGone)
        return hr::SELFREG_E_CLASS;
    return typeLibGone ? hr::S_OK : hr::SELFREG_E_TYPELIB;
}

std::string modulePathOf(const void* address) {
    Dl_info info{};
    // An address outside any loaded module, or one whose module has no file name, yields an empty
    // path.
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(info.dli_fname, error);
    // If the path cannot be made absolute, the loader's name is returned as given.
    return error ? std::string(info.dli_fname) : path.lexically_normal().string();
}

} // namespace qelm::com
