#pragma once

// The registry, shaped like the Win32 registry functions (ANSI forms) that
// the programs call, over one SQLite hive file, $QELM_ROOT/registry.db.
// Several processes may use the hive at once; every write is a transaction.

#include <cstdint>
#include <string>

namespace qelm::registry {

using LONG = std::int32_t;
using DWORD = std::uint32_t;
using BYTE = std::uint8_t;
using REGSAM = std::uint32_t;
// A key handle: the predefined roots below, or a handle from an open or create.
using HKEY = std::int32_t;

// The predefined root handles, the Windows values as signed 32-bit numbers.
constexpr HKEY HKEY_CLASSES_ROOT = static_cast<HKEY>(0x80000000u);
constexpr HKEY HKEY_CURRENT_USER = static_cast<HKEY>(0x80000001u);
constexpr HKEY HKEY_LOCAL_MACHINE = static_cast<HKEY>(0x80000002u);
constexpr HKEY HKEY_USERS = static_cast<HKEY>(0x80000003u);
constexpr HKEY HKEY_PERFORMANCE_DATA = static_cast<HKEY>(0x80000004u);
constexpr HKEY HKEY_CURRENT_CONFIG = static_cast<HKEY>(0x80000005u);
constexpr HKEY HKEY_DYN_DATA = static_cast<HKEY>(0x80000006u);

// Return codes.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87; // also: a path deeper than kMaxKeyDepth, a name with a NUL
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_BADDB = 1009;       // the hive cannot be opened, read or written (see registryFailure)
constexpr LONG ERROR_KEY_DELETED = 1018; // the key behind an open handle was deleted meanwhile

// Value types, stored as given.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_RESOURCE_LIST = 8;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Key paths are "\"-separated, compared without regard to letter case; a
// null or empty sub-key names the key itself. A key lies at most 512 names
// below its root (kMaxKeyDepth in registry/keypath.h). Text crosses as bytes (UTF-8
// on this platform, standing for the ANSI code page).
// Opening or creating a predefined root with a null or empty sub-key gives
// back the root handle itself; every other open gives a new handle, to be
// closed with RegCloseKey. Handles belong to the process that opened them.
LONG RegOpenKeyA(HKEY key, const char* subKey, HKEY* result);
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM desired, HKEY* result);
LONG RegCreateKeyA(HKEY key, const char* subKey, HKEY* result);
// data may be null to ask for the size only; *size in, bytes available; out,
// bytes of the value (ERROR_MORE_DATA when the buffer was too small).
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// Sub-keys in order of name (without regard to case); nameSize counts the NUL.
LONG RegEnumKeyA(HKEY key, DWORD index, char* name, DWORD nameSize);
// Values in order of name; *nameSize in, buffer size; out, name length without NUL.
LONG RegEnumValueA(HKEY key, DWORD index, char* valueName, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data,
                   DWORD* dataSize);
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegFlushKey(HKEY key);
// Fails with ERROR_ACCESS_DENIED while the key still has sub-keys, and for a
// predefined root. The key's values go with it.
LONG RegDeleteKeyA(HKEY key, const char* subKey);
// Deletes the key at subKey with its values and every key below it, at any
// depth, in one transaction; with a null or empty subKey, the values and
// sub-keys of key itself, which stays. A root is refused (ERROR_ACCESS_DENIED).
LONG RegDeleteTreeA(HKEY key, const char* subKey);
LONG RegDeleteValueA(HKEY key, const char* valueName);
LONG RegCloseKey(HKEY key);

// Why the last call of this process that gave ERROR_BADDB failed, as one
// sentence naming the hive file ("The registry file /x/registry.db cannot be
// used: file is not a database"); empty before any such failure.
std::string registryFailure();

} // namespace qelm::registry
