#pragma once

// A C++ face of the registry functions: an open key that closes itself.
//
//     using namespace qelm::registry;
//     Key key = Key::create(HKEY_CLASSES_ROOT, "CLSID\\{...}\\InprocServer32");
//     if (!key.isOpen()) return key.error();
//     key.setText("", "/opt/qelm/halvik.so");          // the default value
//     key.setText("ThreadingModel", "Apartment");
//     std::optional<std::string> path = Key::open(HKEY_CLASSES_ROOT, "CLSID\\{...}\\InprocServer32").text("");
//     Key::open(HKEY_CLASSES_ROOT, "CLSID").deleteTree("{...}");    // the key and all below it
//
// Paths written by people ("HKLM\\SOFTWARE\\X") are parsed with parseKeyPath
// (registry/keypath.h). Every call returns the registry's code (ERROR_SUCCESS,
// ERROR_FILE_NOT_FOUND, ...) or an empty optional, never throws. A name
// holding a NUL byte is refused (ERROR_INVALID_PARAMETER), never cut short.

#include <registry/keypath.h>
#include <registry/registry.h>
#include <registry/value.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::registry {

class Key final {
public:
    Key() = default;
    ~Key();
    Key(Key&& other) noexcept;
    Key& operator=(Key&& other) noexcept;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    static Key open(HKEY parent, std::string_view subKey);
    static Key open(const KeyPath& path) { return open(path.root, path.subKey); }
    // Opens the key, creating it and every missing key above it.
    static Key create(HKEY parent, std::string_view subKey);
    static Key create(const KeyPath& path) { return create(path.root, path.subKey); }

    bool isOpen() const { return m_handle != 0; }
    // The result of the open or create.
    LONG error() const { return m_error; }
    HKEY handle() const { return m_handle; }

    Key openSubKey(std::string_view subKey) const { return open(m_handle, subKey); }
    Key createSubKey(std::string_view subKey) const { return create(m_handle, subKey); }

    LONG read(std::string_view name, Value& value) const;
    std::optional<Value> value(std::string_view name) const;
    // The data up to its first NUL, for a value of any type.
    std::optional<std::string> text(std::string_view name) const;
    std::optional<DWORD> dword(std::string_view name) const;

    LONG write(const Value& value) const;
    LONG setText(std::string_view name, std::string_view text, DWORD type = REG_SZ) const;
    LONG setDword(std::string_view name, DWORD number) const;
    LONG deleteValue(std::string_view name) const;

    // In order of name, without regard to case.
    std::vector<std::string> subKeys() const;
    std::vector<Value> values() const;

    // Refused (ERROR_ACCESS_DENIED) while the key has sub-keys.
    LONG deleteSubKey(std::string_view subKey) const;
    // The key below this one with everything under it, at any depth; an
    // empty sub-key empties and deletes this key itself (a root is refused).
    LONG deleteTree(std::string_view subKey) const;
    LONG flush() const;

private:
    Key(HKEY handle, LONG error) : m_handle(handle), m_error(error) {}
    void close();

    HKEY m_handle = 0;
    LONG m_error = ERROR_INVALID_HANDLE;
};

} // namespace qelm::registry
