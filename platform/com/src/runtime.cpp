/*
 * Resolves a ProgID or a CLSID through HKEY_CLASSES_ROOT to the path of an in-process library and
 * hands creation to the shared LibraryCache. readDefault is the one registry reader. It folds
 * every failure into ERROR_FILE_NOT_FOUND except ERROR_BADDB, which callers turn into
 * REGDB_E_READREGDB with the registry's own failure text. The ProgID overload goes through
 * CLSIDFromProgID and then calls the CLSID overload, so both report the same kinds of error. The
 * Co* entry points make the same calls without asking for error text, and unloading and load
 * checks are passed to the cache.
 */
#include "librarycache.h"

#include <com/comerror.h>
#include <com/runtime.h>

#include <registry/registry.h>

#include <vector>

namespace qelm::com {

namespace reg = qelm::registry;

namespace {

// The text is stored only when the caller asked for it, so callers passing nullptr still get the
// HRESULT.
HRESULT fail(HRESULT result, std::string text, std::string* error) {
    if (error)
        *error = std::move(text);
    return result;
}

// The default text value of HKEY_CLASSES_ROOT\path: ERROR_FILE_NOT_FOUND
// when the key or the value is missing, empty or no text; ERROR_BADDB when
// the registry itself cannot be read.
reg::LONG readDefault(const std::string& path, std::string& value) {
    reg::HKEY key = 0;
    if (reg::LONG opened = reg::RegOpenKeyA(reg::HKEY_CLASSES_ROOT, path.c_str(), &key); opened != reg::ERROR_SUCCESS)
        return opened == reg::ERROR_BADDB ? opened : reg::ERROR_FILE_NOT_FOUND;
    reg::DWORD type = 0;
    reg::DWORD size = 0;
    // The first query passes no buffer and only learns the value's type and byte size, which sizes
    // the vector for the second query.
    reg::LONG result = reg::RegQueryValueExA(key, "", nullptr, &type, nullptr, &size);
    std::vector<reg::BYTE> data(size + 1, 0);
    if (result == reg::ERROR_SUCCESS)
        result = reg::RegQueryValueExA(key, "", nullptr, &type, data.data(), &size);
    // The key is closed before any result is inspected, so no return below leaves it open.
    reg::RegCloseKey(key);
    if (result == reg::ERROR_BADDB)
        return result;
    if (result != reg::ERROR_SUCCESS || (type != reg::REG_SZ && type != reg::REG_EXPAND_SZ))
        return reg::ERROR_FILE_NOT_FOUND;
    value.assign(reinterpret_cast<const char*>(data.data()), size);
    // The stored size usually counts the terminating zero. Trailing zeros are trimmed, so a value
    // made only of zeros becomes empty and is treated as missing.
    while (!value.empty() && value.back() == '\0')
        value.pop_back();
    return value.empty() ? reg::ERROR_FILE_NOT_FOUND : reg::ERROR_SUCCESS;
}

// The text of a registry that cannot be read, naming its file.
std::string unreadableRegistry() {
    return comErrorText(hr::REGDB_E_READREGDB) + ": " + reg::registryFailure();
}

} // namespace

HRESULT CLSIDFromProgID(const std::string& progId, Guid* clsid) {
    std::string text;
    // A ProgID names one key of the root: a backslash would reach below another.
    if (progId.empty() || progId.find('\\') != std::string::npos)
        return hr::CO_E_CLASSSTRING;
    // Example: "Demo.Thing" reads the default value of HKEY_CLASSES_ROOT\Demo.Thing\CLSID. Any
    // failure other than an unreadable registry is reported as a bad class string.
    if (reg::LONG found = readDefault(progId + "\\CLSID", text); found != reg::ERROR_SUCCESS)
        return found == reg::ERROR_BADDB ? hr::REGDB_E_READREGDB : hr::CO_E_CLASSSTRING;
    std::optional<Guid> parsed = Guid::parse(text);
    if (!parsed)
        return hr::CO_E_CLASSSTRING;
    // A null clsid still validates the ProgID; only the write is skipped.
    if (clsid)
        *clsid = *parsed;
    return hr::S_OK;
}

HRESULT createInstance(const Guid& clsid, const Guid& iid, void** object, std::string* error) {
    if (!object)
        return fail(hr::E_POINTER, comErrorText(hr::E_POINTER), error);
    *object = nullptr;
    const std::string serverKey = "CLSID\\" + clsid.toString() + "\\InprocServer32";
    std::string path;
    const reg::LONG found = readDefault(serverKey, path);
    if (found == reg::ERROR_BADDB)
        return fail(hr::REGDB_E_READREGDB, unreadableRegistry(), error);
    if (found != reg::ERROR_SUCCESS)
        return fail(hr::REGDB_E_CLASSNOTREG,
                    comErrorText(hr::REGDB_E_CLASSNOTREG) + ": " + clsid.toString() +
                        " (no library under HKEY_CLASSES_ROOT\\" + serverKey + ")",
                    error);
    return LibraryCache::instance().create(path, clsid, iid, object, error);
}

HRESULT createInstance(const std::string& progId, const Guid& iid, void** object, std::string* error) {
    // It is cleared here too because a failing ProgID lookup returns before the CLSID overload
    // runs. A null object is still refused there with E_POINTER.
    if (object)
        *object = nullptr;
    Guid clsid;
    HRESULT found = CLSIDFromProgID(progId, &clsid);
    if (found == hr::REGDB_E_READREGDB)
        return fail(found, unreadableRegistry(), error);
    if (failed(found))
        return fail(found,
                    comErrorText(found) + ": the ProgID \"" + progId + "\" is not registered (no HKEY_CLASSES_ROOT\\" +
                        progId + "\\CLSID)",
                    error);
    return createInstance(clsid, iid, object, error);
}

HRESULT CoCreateInstance(const Guid& clsid, const Guid& iid, void** object) {
    return createInstance(clsid, iid, object, nullptr);
}

HRESULT CoCreateInstance(const std::string& progId, const Guid& iid, void** object) {
    return createInstance(progId, iid, object, nullptr);
}

void CoFreeUnusedLibraries() {
    LibraryCache::instance().freeUnused();
}

bool isLibraryLoaded(const std::string& path) {
    return LibraryCache::instance().isLoaded(path);
}

// An empty text, as left by callers that passed no error string, falls back to the generic text
// for the HRESULT.
void throwCreationFailure(HRESULT result, const std::string& error) {
    throw ComError(result, error.empty() ? comErrorText(result) : error);
}

} // namespace qelm::com
