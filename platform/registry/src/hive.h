#pragma once

// The hive: one SQLite file holding keys and values, shared by every process
// of the system. Each operation is one transaction, so concurrent readers and
// writers in other processes see either all of it or none of it; a batch is
// one transaction around many operations.

#include "snapshot.h"

#include <registry/batch.h>
#include <registry/registry.h>
#include <sqlite/connection.h>

#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::registry {

class Hive final {
public:
    explicit Hive(std::filesystem::path file) : m_file(std::move(file)) {}
    ~Hive();
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    // ERROR_BADDB at once for a file that is not a hive; only a hive locked
    // by another process is waited for.
    LONG open();
    const std::filesystem::path& file() const { return m_file; }
    // Why the last call that gave ERROR_BADDB failed.
    const std::string& failure() const { return m_failure; }
    // Write transactions this connection has ended; a snapshot read before
    // the last one may be out of date.
    std::uint64_t writes() const { return m_writes; }

    // The stored row of a predefined root; 0 for a handle that is not one.
    static KeyId rootId(HKEY root);

    LONG keyExists(KeyId key);
    LONG openPath(KeyId parent, const std::vector<std::string>& names, KeyId& found);
    LONG createPath(KeyId parent, const std::vector<std::string>& names, KeyId& created);
    // Deletes the key at names below parent, with its values; a root or a key
    // with sub-keys is refused.
    LONG deleteKey(KeyId parent, const std::vector<std::string>& names);
    // Deletes the values and every key below the key at names; the key itself
    // too unless keepTop. A root is refused.
    LONG deleteTree(KeyId parent, const std::vector<std::string>& names, bool keepTop);

    LONG queryValue(KeyId key, std::string_view name, DWORD& type, std::vector<BYTE>& data);
    LONG setValue(KeyId key, std::string_view name, DWORD type, const BYTE* data, DWORD size);
    LONG deleteValue(KeyId key, std::string_view name);

    // The index-th sub-key or value in order of name, without regard to case,
    // through the snapshot of the handle that asks (see snapshot.h).
    LONG subKeyAt(KeyId key, DWORD index, Snapshot<std::string>& snapshot, const std::string*& name);
    LONG valueAt(KeyId key, DWORD index, Snapshot<StoredValue>& snapshot, const StoredValue*& value);

    // Every key and value of the batch, or on any failure nothing.
    LONG writeBatch(const std::vector<KeyContent>& keys);

private:
    class Transaction;

    LONG createSchema();
    LONG checkContents();
    LONG childOf(KeyId parent, std::string_view name, KeyId& child);
    LONG walk(KeyId parent, const std::vector<std::string>& names, KeyId& found);
    LONG hasChildren(KeyId key, bool& any);
    // Up to limit rows (-1: all) from the offset-th, in order of name.
    LONG loadSubKeys(KeyId key, DWORD offset, std::int64_t limit, std::vector<std::string>& names);
    LONG loadValues(KeyId key, DWORD offset, std::int64_t limit, std::vector<StoredValue>& values);
    LONG writeKey(const KeyContent& content);
    bool execute(const char* sql);
    // The statement of that text, prepared once and kept; null on failure.
    sqlite::Statement* prepared(const char* sql);
    // Records SQLite's reason (or the one given) and gives ERROR_BADDB.
    LONG bad(std::string reason = {});

    std::filesystem::path m_file;
    sqlite::Connection m_db;
    // Declared after the connection, so the statements go first; a deque,
    // so a statement in use stays where it is while others are added.
    std::deque<std::pair<const char*, sqlite::Statement>> m_statements;
    int m_transactionDepth = 0;
    std::uint64_t m_writes = 0;
    std::string m_failure;
};

} // namespace qelm::registry
