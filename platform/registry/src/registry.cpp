#include <registry/batch.h>
#include <registry/keypath.h>
#include <registry/registry.h>

#include "handletable.h"
#include "hive.h"

#include <shell/folders.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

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
    // What each handle (roots included) has listed of its key.
    std::unordered_map<HKEY, EnumerationCache> listings;
    std::string setting; // rootSetting() when the hive was last found current
    std::string failure;
};

Session& session() {
    static Session instance;
    return instance;
}

// What chooses the hive's folder, read without touching the disk.
std::string rootSetting() {
    std::string setting;
    for (const char* name : {"QELM_ROOT", "XDG_DATA_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        setting += value ? value : "";
        setting += '\n';
    }
    return setting;
}

LONG failed(Session& s, const std::filesystem::path& file, const std::string& reason) {
    s.failure = "The registry file " + file.string() + " cannot be used: " + reason;
    return ERROR_BADDB;
}

LONG currentHive(Session& s, Hive*& hive) {
    const std::filesystem::path root = shell::rootFolder();
    if (root.empty()) {
        const char* configured = std::getenv("QELM_ROOT");
        const std::string folder = configured && *configured ? configured : "$QELM_ROOT";
        return failed(s, std::filesystem::path(folder) / "registry.db", "the folder " + folder + " cannot be created");
    }
    const std::filesystem::path file = root / "registry.db";
    struct stat info {};
    const bool present = ::stat(file.c_str(), &info) == 0;
    if (s.hive && s.pid == ::getpid() && present && s.hive->file() == file && info.st_dev == s.device &&
        info.st_ino == s.inode) {
        hive = s.hive.get();
        s.setting = rootSetting();
        return ERROR_SUCCESS;
    }
    // A connection inherited through fork belongs to the parent: closing it
    // here would disturb the parent's locks, so the child leaves it alone.
    if (s.pid != ::getpid())
        static_cast<void>(s.hive.release());
    s.hive.reset();
    s.listings.clear();
    auto fresh = std::make_unique<Hive>(file);
    if (fresh->open() != ERROR_SUCCESS)
        return failed(s, file, fresh->failure());
    if (::stat(file.c_str(), &info) != 0)
        return failed(s, file, std::strerror(errno));
    s.device = info.st_dev;
    s.inode = info.st_ino;
    s.pid = ::getpid();
    ++s.generation;
    s.hive = std::move(fresh);
    s.setting = rootSetting();
    hive = s.hive.get();
    return ERROR_SUCCESS;
}

// The hive and the stored key behind a handle, with the key's depth.
LONG resolve(Session& s, HKEY handle, Hive*& hive, KeyId& key, std::size_t& depth) {
    if (LONG result = currentHive(s, hive); result != ERROR_SUCCESS)
        return result;
    if (KeyId root = Hive::rootId(handle)) {
        key = root;
        depth = 0;
        return ERROR_SUCCESS;
    }
    const HandleTable::Entry* entry = s.handles.find(handle);
    if (!entry || entry->generation != s.generation)
        return ERROR_INVALID_HANDLE;
    key = entry->key;
    depth = entry->depth;
    return ERROR_SUCCESS;
}

// Runs `action(hive, key, depth)` on the stored key behind a handle, with the
// session locked; a handle that does not resolve gives its error instead.
template <class Action> LONG withKey(HKEY handle, Action action) {
    Session& s = session();
    std::lock_guard lock(s.mutex);
    Hive* hive = nullptr;
    KeyId id = 0;
    std::size_t depth = 0;
    if (LONG error = resolve(s, handle, hive, id, depth); error != ERROR_SUCCESS)
        return error;
    const LONG result = action(*hive, id, depth);
    if (result == ERROR_BADDB)
        failed(s, hive->file(), hive->failure());
    return result;
}

// A walk under way (index > 0) goes on from the handle's snapshot without
// touching the disk while the hive is the one of the same root and this
// process has not written since the list was read; nullptr sends the call
// the long way.
template <class Item>
const Item* nextOfWalk(Session& s, HKEY handle, DWORD index, Snapshot<Item> EnumerationCache::*list) {
    if (index == 0 || !s.hive || rootSetting() != s.setting)
        return nullptr;
    KeyId id = Hive::rootId(handle);
    if (!id) {
        const HandleTable::Entry* entry = s.handles.find(handle);
        if (!entry || entry->generation != s.generation)
            return nullptr;
        id = entry->key;
    }
    const auto found = s.listings.find(handle);
    if (found == s.listings.end())
        return nullptr;
    const Snapshot<Item>& snapshot = found->second.*list;
    return snapshot.current(id, s.hive->writes()) ? snapshot.at(index) : nullptr;
}

LONG copyKeyName(const std::string& child, char* name, DWORD nameSize) {
    if (child.size() + 1 > nameSize)
        return ERROR_MORE_DATA;
    std::memcpy(name, child.c_str(), child.size() + 1);
    return ERROR_SUCCESS;
}

LONG copyValue(const StoredValue& value, char* valueName, DWORD* nameSize, DWORD* type, BYTE* data, DWORD* dataSize) {
    const std::string& name = value.name;
    const std::vector<BYTE>& stored = value.data;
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
        *type = value.type;
    if (data && needed)
        std::memcpy(data, stored.data(), needed);
    if (dataSize)
        *dataSize = needed;
    return ERROR_SUCCESS;
}

std::string_view nameOf(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

bool tooDeep(std::size_t depth, const std::vector<std::string>& names) {
    return depth + names.size() > kMaxKeyDepth;
}

LONG openOrCreate(HKEY key, const char* subKey, HKEY* result, bool create) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    const std::vector<std::string> names = splitKeyPath(nameOf(subKey));
    if (names.empty() && isRoot(key)) {
        // The root itself, once the hive is known to open.
        return withKey(key, [&](Hive&, KeyId, std::size_t) -> LONG {
            *result = key;
            return ERROR_SUCCESS;
        });
    }
    return withKey(key, [&](Hive& hive, KeyId parent, std::size_t depth) -> LONG {
        if (tooDeep(depth, names))
            return ERROR_INVALID_PARAMETER;
        KeyId found = 0;
        const LONG error = create ? hive.createPath(parent, names, found) : hive.openPath(parent, names, found);
        if (error == ERROR_SUCCESS)
            *result = session().handles.add({found, session().generation, depth + names.size()});
        return error;
    });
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
    return withKey(key, [&](Hive& hive, KeyId id, std::size_t) -> LONG {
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
    {
        Session& s = session();
        std::lock_guard lock(s.mutex);
        if (const std::string* child = nextOfWalk(s, key, index, &EnumerationCache::subKeys))
            return copyKeyName(*child, name, nameSize);
    }
    return withKey(key, [&](Hive& hive, KeyId id, std::size_t) -> LONG {
        const std::string* child = nullptr;
        if (LONG error = hive.subKeyAt(id, index, session().listings[key].subKeys, child); error != ERROR_SUCCESS)
            return error;
        return copyKeyName(*child, name, nameSize);
    });
}

LONG RegEnumValueA(HKEY key, DWORD index, char* valueName, DWORD* nameSize, DWORD*, DWORD* type, BYTE* data,
                   DWORD* dataSize) {
    if (!valueName || !nameSize || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    {
        Session& s = session();
        std::lock_guard lock(s.mutex);
        if (const StoredValue* value = nextOfWalk(s, key, index, &EnumerationCache::values))
            return copyValue(*value, valueName, nameSize, type, data, dataSize);
    }
    return withKey(key, [&](Hive& hive, KeyId id, std::size_t) -> LONG {
        const StoredValue* value = nullptr;
        if (LONG error = hive.valueAt(id, index, session().listings[key].values, value); error != ERROR_SUCCESS)
            return error;
        return copyValue(*value, valueName, nameSize, type, data, dataSize);
    });
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (!data && size)
        return ERROR_INVALID_PARAMETER;
    return withKey(key, [&](Hive& hive, KeyId id, std::size_t) -> LONG {
        return hive.setValue(id, nameOf(valueName), type, data, size);
    });
}

// Every write is committed with the hive in FULL synchronous mode, so it is
// on disk once the call returns; flushing only checks the handle.
LONG RegFlushKey(HKEY key) {
    return withKey(key, [&](Hive& hive, KeyId id, std::size_t) -> LONG { return hive.keyExists(id); });
}

LONG RegDeleteKeyA(HKEY key, const char* subKey) {
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    return withKey(key, [&](Hive& hive, KeyId id, std::size_t depth) -> LONG {
        const std::vector<std::string> names = splitKeyPath(subKey);
        return tooDeep(depth, names) ? ERROR_INVALID_PARAMETER : hive.deleteKey(id, names);
    });
}

LONG RegDeleteTreeA(HKEY key, const char* subKey) {
    return withKey(key, [&](Hive& hive, KeyId id, std::size_t depth) -> LONG {
        const std::vector<std::string> names = splitKeyPath(nameOf(subKey));
        return tooDeep(depth, names) ? ERROR_INVALID_PARAMETER : hive.deleteTree(id, names, names.empty());
    });
}

LONG RegDeleteValueA(HKEY key, const char* valueName) {
    return withKey(key,
                   [&](Hive& hive, KeyId id, std::size_t) -> LONG { return hive.deleteValue(id, nameOf(valueName)); });
}

LONG RegCloseKey(HKEY key) {
    if (isRoot(key))
        return ERROR_SUCCESS;
    Session& s = session();
    std::lock_guard lock(s.mutex);
    s.listings.erase(key);
    return s.handles.remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

std::string registryFailure() {
    Session& s = session();
    std::lock_guard lock(s.mutex);
    return s.failure;
}

LONG writeBatch(const std::vector<KeyContent>& keys) {
    for (const KeyContent& content : keys) {
        if (!Hive::rootId(content.path.root) || content.path.subKey.find('\0') != std::string::npos ||
            splitKeyPath(content.path.subKey).size() > kMaxKeyDepth)
            return ERROR_INVALID_PARAMETER;
        for (const Value& value : content.values)
            if (value.name.find('\0') != std::string::npos || value.data.size() > 0xFFFFFFFFu)
                return ERROR_INVALID_PARAMETER;
    }
    Session& s = session();
    std::lock_guard lock(s.mutex);
    Hive* hive = nullptr;
    if (LONG error = currentHive(s, hive); error != ERROR_SUCCESS)
        return error;
    const LONG result = hive->writeBatch(keys);
    if (result == ERROR_BADDB)
        failed(s, hive->file(), hive->failure());
    return result;
}

} // namespace qelm::registry
