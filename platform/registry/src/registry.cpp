#include <registry/keypath.h>
#include <registry/registry.h>

#include "handletable.h"
#include "hive.h"

#include <shell/folders.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace qelm::registry {

namespace {

// The process's connection to the hive and its open keys. The hive is the
// one of the current QELM_ROOT: when that changes, or the file is replaced,
// the connection is made anew and older handles become invalid.
struct Session {
    ~Session() {
        // A child made by fork that ends without exec must not close the
        // parent's connection (see currentHive).
        if (pid != ::getpid())
            static_cast<void>(hive.release());
    }

    std::mutex mutex;
    std::unique_ptr<Hive> hive;
    dev_t device = 0;
    ino_t inode = 0;
    pid_t pid = 0;
    std::uint64_t generation = 0;
    HandleTable handles;
};

Session& session() {
    static Session instance;
    return instance;
}

LONG currentHive(Session& s, Hive*& hive) {
    const std::filesystem::path root = shell::rootFolder();
    if (root.empty())
        return ERROR_BADDB;
    const std::filesystem::path file = root / "registry.db";
    struct stat info {};
    const bool present = ::stat(file.c_str(), &info) == 0;
    if (s.hive && s.pid == ::getpid() && present && s.hive->file() == file && info.st_dev == s.device &&
        info.st_ino == s.inode) {
        hive = s.hive.get();
        return ERROR_SUCCESS;
    }
    // A connection inherited through fork belongs to the parent: closing it
    // here would disturb the parent's locks, so the child leaves it alone.
    if (s.pid != ::getpid())
        static_cast<void>(s.hive.release());
    s.hive.reset();
    auto fresh = std::make_unique<Hive>(file);
    if (LONG result = fresh->open(); result != ERROR_SUCCESS)
        return result;
    if (::stat(file.c_str(), &info) != 0)
        return ERROR_BADDB;
    s.device = info.st_dev;
    s.inode = info.st_ino;
    s.pid = ::getpid();
    ++s.generation;
    s.hive = std::move(fresh);
    hive = s.hive.get();
    return ERROR_SUCCESS;
}

// The hive and the stored key behind a handle.
LONG resolve(Session& s, HKEY handle, Hive*& hive, KeyId& key) {
    if (LONG result = currentHive(s, hive); result != ERROR_SUCCESS)
        return result;
    if (KeyId root = Hive::rootId(handle)) {
        key = root;
        return ERROR_SUCCESS;
    }
    const HandleTable::Entry* entry = s.handles.find(handle);
    if (!entry || entry->generation != s.generation)
        return ERROR_INVALID_HANDLE;
    key = entry->key;
    return ERROR_SUCCESS;
}

// Runs `action(hive, key)` on the stored key behind a handle, with the
// session locked; a handle that does not resolve gives its error instead.
template <class Action> LONG withKey(HKEY handle, Action action) {
    Session& s = session();
    std::lock_guard lock(s.mutex);
    Hive* hive = nullptr;
    KeyId id = 0;
    if (LONG error = resolve(s, handle, hive, id); error != ERROR_SUCCESS)
        return error;
    return action(*hive, id);
}

std::string_view nameOf(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

LONG openOrCreate(HKEY key, const char* subKey, HKEY* result, bool create) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    Session& s = session();
    std::lock_guard lock(s.mutex);
    Hive* hive = nullptr;
    KeyId parent = 0;
    if (LONG error = resolve(s, key, hive, parent); error != ERROR_SUCCESS)
        return error;
    const std::vector<std::string> names = splitKeyPath(nameOf(subKey));
    if (names.empty() && isRoot(key)) {
        *result = key;
        return ERROR_SUCCESS;
    }
    KeyId found = 0;
    const LONG error = create ? hive->createPath(parent, names, found) : hive->openPath(parent, names, found);
    if (error == ERROR_SUCCESS)
        *result = s.handles.add({found, s.generation});
    return error;
}

} // namespace

LONG RegOpenKeyA(HKEY key, const char* subKey, HKEY* result) {
    return openOrCreate(key, subKey, result, false);
}

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD, REGSAM, HKEY* result) {
    return openOrCreate(key, subKey, result, false);
}

LONG RegCreateKeyA(HKEY key, const char* subKey, HKEY* result) {
    return openOrCreate(key, subKey, result, true);
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    return withKey(key, [&](Hive& hive, KeyId id) -> LONG {
        DWORD storedType = REG_NONE;
        std::vector<BYTE> stored;
        if (LONG error = hive.queryValue(id, nameOf(valueName), storedType, stored); error != ERROR_SUCCESS)
            return error;
        if (type)
            *type = storedType;
        if (!size)
            return ERROR_SUCCESS;
        const auto needed = static_cast<DWORD>(stored.size());
        if (data && *size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        if (data && needed)
            std::memcpy(data, stored.data(), needed);
        *size = needed;
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyA(HKEY key, DWORD index, char* name, DWORD nameSize) {
    if (!name)
        return ERROR_INVALID_PARAMETER;
    return withKey(key, [&](Hive& hive, KeyId id) -> LONG {
        std::string child;
        if (LONG error = hive.subKeyAt(id, index, child); error != ERROR_SUCCESS)
            return error;
        if (child.size() + 1 > nameSize)
            return ERROR_MORE_DATA;
        std::memcpy(name, child.c_str(), child.size() + 1);
        return ERROR_SUCCESS;
    });
}

LONG RegEnumValueA(HKEY key, DWORD index, char* valueName, DWORD* nameSize, DWORD*, DWORD* type, BYTE* data,
                   DWORD* dataSize) {
    if (!valueName || !nameSize || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    return withKey(key, [&](Hive& hive, KeyId id) -> LONG {
        std::string name;
        DWORD storedType = REG_NONE;
        std::vector<BYTE> stored;
        if (LONG error = hive.valueAt(id, index, name, storedType, stored); error != ERROR_SUCCESS)
            return error;
        // Buffers too small are left untouched; only the data size needed is told.
        if (name.size() + 1 > *nameSize)
            return ERROR_MORE_DATA;
        const auto needed = static_cast<DWORD>(stored.size());
        if (data && *dataSize < needed) {
            *dataSize = needed;
            return ERROR_MORE_DATA;
        }
        std::memcpy(valueName, name.c_str(), name.size() + 1);
        *nameSize = static_cast<DWORD>(name.size());
        if (type)
            *type = storedType;
        if (data && needed)
            std::memcpy(data, stored.data(), needed);
        if (dataSize)
            *dataSize = needed;
        return ERROR_SUCCESS;
    });
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (!data && size)
        return ERROR_INVALID_PARAMETER;
    return withKey(
        key, [&](Hive& hive, KeyId id) -> LONG { return hive.setValue(id, nameOf(valueName), type, data, size); });
}

// Every write is committed with the hive in FULL synchronous mode, so it is
// on disk once the call returns; flushing only checks the handle.
LONG RegFlushKey(HKEY key) {
    return withKey(key, [&](Hive& hive, KeyId id) -> LONG { return hive.keyExists(id); });
}

LONG RegDeleteKeyA(HKEY key, const char* subKey) {
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    return withKey(key, [&](Hive& hive, KeyId id) -> LONG { return hive.deleteKey(id, splitKeyPath(subKey)); });
}

LONG RegDeleteValueA(HKEY key, const char* valueName) {
    return withKey(key, [&](Hive& hive, KeyId id) -> LONG { return hive.deleteValue(id, nameOf(valueName)); });
}

LONG RegCloseKey(HKEY key) {
    if (isRoot(key))
        return ERROR_SUCCESS;
    Session& s = session();
    std::lock_guard lock(s.mutex);
    return s.handles.remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace qelm::registry
