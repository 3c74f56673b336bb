#pragma once

// The hive: one SQLite file holding keys and values, shared by every process
// of the system. Each operation is one transaction, so concurrent readers and
// writers in other processes see either all of it or none of it.

#include <registry/registry.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qelm::registry {

using KeyId = std::int64_t;

class Hive final {
public:
    explicit Hive(std::filesystem::path file) : m_file(std::move(file)) {}
    ~Hive();
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    LONG open();
    const std::filesystem::path& file() const { return m_file; }

    // The stored row of a predefined root; 0 for a handle that is not one.
    static KeyId rootId(HKEY root);

    LONG keyExists(KeyId key);
    LONG openPath(KeyId parent, const std::vector<std::string>& names, KeyId& found);
    LONG createPath(KeyId parent, const std::vector<std::string>& names, KeyId& created);
    // Deletes the key at names below parent, with its values; a root or a key
    // with sub-keys is refused.
    LONG deleteKey(KeyId parent, const std::vector<std::string>& names);

    LONG queryValue(KeyId key, std::string_view name, DWORD& type, std::vector<BYTE>& data);
    LONG setValue(KeyId key, std::string_view name, DWORD type, const BYTE* data, DWORD size);
    LONG deleteValue(KeyId key, std::string_view name);

    // The index-th sub-key or value in order of name, without regard to case.
    LONG subKeyAt(KeyId key, DWORD index, std::string& name);
    LONG valueAt(KeyId key, DWORD index, std::string& name, DWORD& type, std::vector<BYTE>& data);

private:
    class Transaction;
    class Statement;

    LONG createSchema();
    LONG childOf(KeyId parent, std::string_view name, KeyId& child);
    LONG childAt(KeyId key, DWORD index, std::string& name);
    LONG walk(KeyId parent, const std::vector<std::string>& names, KeyId& found);
    bool execute(const char* sql);
    sqlite3_stmt* prepared(const char* sql);

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    std::vector<std::pair<const char*, sqlite3_stmt*>> m_statements;
};

} // namespace qelm::registry
