#include "hive.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace qelm::registry {

namespace {

// Long enough for another process's registration run to finish its write.
constexpr int kBusyTimeoutMs = 60000;

struct Root {
    HKEY handle;
    KeyId id;
};

// The predefined roots are stored rows with fixed ids, so a handle to a root
// needs no lookup.
constexpr Root kRoots[] = {
    {HKEY_CLASSES_ROOT, 1},     {HKEY_CURRENT_USER, 2},   {HKEY_LOCAL_MACHINE, 3}, {HKEY_USERS, 4},
    {HKEY_PERFORMANCE_DATA, 5}, {HKEY_CURRENT_CONFIG, 6}, {HKEY_DYN_DATA, 7},
};

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER NOT NULL,
    name TEXT NOT NULL COLLATE NOCASE,
    UNIQUE (parent, name)
);
CREATE TABLE IF NOT EXISTS "values" (
    key INTEGER NOT NULL,
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY (key, name)
) WITHOUT ROWID;
INSERT OR IGNORE INTO keys (id, parent, name) VALUES
    (1, 0, 'HKEY_CLASSES_ROOT'), (2, 0, 'HKEY_CURRENT_USER'), (3, 0, 'HKEY_LOCAL_MACHINE'),
    (4, 0, 'HKEY_USERS'), (5, 0, 'HKEY_PERFORMANCE_DATA'), (6, 0, 'HKEY_CURRENT_CONFIG'), (7, 0, 'HKEY_DYN_DATA');
)sql";

void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A null pointer would bind SQL NULL; the default value's name is the empty text.
    sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

std::vector<BYTE> columnBlob(sqlite3_stmt* statement, int column) {
    const auto* blob = static_cast<const BYTE*>(sqlite3_column_blob(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return blob ? std::vector<BYTE>(blob, blob + size) : std::vector<BYTE>();
}

} // namespace

// A cached statement, reset for its next use when it goes out of scope.
class Hive::Statement final {
public:
    explicit Statement(sqlite3_stmt* statement) : m_statement(statement) {}
    ~Statement() {
        if (m_statement) {
            sqlite3_reset(m_statement);
            sqlite3_clear_bindings(m_statement);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return m_statement != nullptr; }
    sqlite3_stmt* get() const { return m_statement; }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return sqlite3_step(m_statement); }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// One operation of the hive: BEGIN IMMEDIATE for writes takes the write lock
// up front, so two writers never deadlock upgrading a read lock.
class Hive::Transaction final {
public:
    Transaction(Hive& hive, bool write) : m_hive(hive) { m_begun = hive.execute(write ? "BEGIN IMMEDIATE" : "BEGIN"); }
    ~Transaction() {
        if (m_begun && !m_done)
            m_hive.execute("ROLLBACK");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool begun() const { return m_begun; }
    // The result of the operation, made to stick when it succeeded.
    LONG finish(LONG result) {
        if (result != ERROR_SUCCESS)
            return result;
        m_done = m_hive.execute("COMMIT");
        return m_done ? ERROR_SUCCESS : ERROR_BADDB;
    }

private:
    Hive& m_hive;
    bool m_begun = false;
    bool m_done = false;
};

Hive::~Hive() {
    for (auto& [sql, statement] : m_statements)
        sqlite3_finalize(statement);
    if (m_db)
        sqlite3_close(m_db);
}

KeyId Hive::rootId(HKEY root) {
    for (const Root& entry : kRoots)
        if (entry.handle == root)
            return entry.id;
    return 0;
}

LONG Hive::open() {
    if (sqlite3_open_v2(m_file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return ERROR_BADDB;
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // Switching a new file to WAL needs a lock that the busy handler does not
    // wait for; another process creating the hive at the same moment is waited out here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    bool wal = false;
    while (!wal && std::chrono::steady_clock::now() < deadline) {
        Statement mode(prepared("PRAGMA journal_mode=WAL"));
        wal = mode && mode.step() == SQLITE_ROW && columnText(mode.get(), 0) == "wal";
        if (!wal)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // FULL: every committed write is on disk before the call returns.
    if (!wal || !execute("PRAGMA synchronous=FULL"))
        return ERROR_BADDB;
    return createSchema();
}

LONG Hive::createSchema() {
    Transaction transaction(*this, true);
    if (!transaction.begun())
        return ERROR_BADDB;
    return transaction.finish(execute(kSchema) ? ERROR_SUCCESS : ERROR_BADDB);
}

bool Hive::execute(const char* sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

sqlite3_stmt* Hive::prepared(const char* sql) {
    for (auto& [text, statement] : m_statements)
        if (text == sql)
            return statement;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    m_statements.emplace_back(sql, statement);
    return statement;
}

LONG Hive::childOf(KeyId parent, std::string_view name, KeyId& child) {
    Statement select(prepared("SELECT id FROM keys WHERE parent = ?1 AND name = ?2"));
    if (!select)
        return ERROR_BADDB;
    sqlite3_bind_int64(select.get(), 1, parent);
    bindText(select.get(), 2, name);
    const int step = select.step();
    if (step == SQLITE_ROW) {
        child = sqlite3_column_int64(select.get(), 0);
        return ERROR_SUCCESS;
    }
    return step == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : ERROR_BADDB;
}

LONG Hive::walk(KeyId parent, const std::vector<std::string>& names, KeyId& found) {
    Statement exists(prepared("SELECT 1 FROM keys WHERE id = ?1"));
    if (!exists)
        return ERROR_BADDB;
    sqlite3_bind_int64(exists.get(), 1, parent);
    const int step = exists.step();
    if (step != SQLITE_ROW)
        return step == SQLITE_DONE ? ERROR_KEY_DELETED : ERROR_BADDB;
    found = parent;
    for (const std::string& name : names)
        if (LONG result = childOf(found, name, found); result != ERROR_SUCCESS)
            return result;
    return ERROR_SUCCESS;
}

LONG Hive::keyExists(KeyId key) {
    KeyId found = 0;
    return openPath(key, {}, found);
}

LONG Hive::openPath(KeyId parent, const std::vector<std::string>& names, KeyId& found) {
    Transaction transaction(*this, false);
    if (!transaction.begun())
        return ERROR_BADDB;
    return transaction.finish(walk(parent, names, found));
}

LONG Hive::createPath(KeyId parent, const std::vector<std::string>& names, KeyId& created) {
    Transaction transaction(*this, true);
    if (!transaction.begun())
        return ERROR_BADDB;
    LONG result = walk(parent, {}, created);
    for (std::size_t i = 0; i < names.size() && result == ERROR_SUCCESS; ++i) {
        result = childOf(created, names[i], created);
        if (result != ERROR_FILE_NOT_FOUND)
            continue;
        Statement insert(prepared("INSERT INTO keys (parent, name) VALUES (?1, ?2)"));
        if (!insert)
            return ERROR_BADDB;
        sqlite3_bind_int64(insert.get(), 1, created);
        bindText(insert.get(), 2, names[i]);
        if (insert.step() != SQLITE_DONE)
            return ERROR_BADDB;
        created = sqlite3_last_insert_rowid(m_db);
        result = ERROR_SUCCESS;
    }
    return transaction.finish(result);
}

LONG Hive::deleteKey(KeyId parent, const std::vector<std::string>& names) {
    Transaction transaction(*this, true);
    if (!transaction.begun())
        return ERROR_BADDB;
    KeyId key = 0;
    LONG result = walk(parent, names, key);
    if (result != ERROR_SUCCESS)
        return result;
    if (key <= static_cast<KeyId>(std::size(kRoots)))
        return ERROR_ACCESS_DENIED;
    std::string child;
    result = childAt(key, 0, child);
    if (result == ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    if (result != ERROR_NO_MORE_ITEMS)
        return result;
    Statement values(prepared(R"(DELETE FROM "values" WHERE key = ?1)"));
    Statement row(prepared("DELETE FROM keys WHERE id = ?1"));
    if (!values || !row)
        return ERROR_BADDB;
    sqlite3_bind_int64(values.get(), 1, key);
    sqlite3_bind_int64(row.get(), 1, key);
    if (values.step() != SQLITE_DONE || row.step() != SQLITE_DONE)
        return ERROR_BADDB;
    return transaction.finish(ERROR_SUCCESS);
}

LONG Hive::queryValue(KeyId key, std::string_view name, DWORD& type, std::vector<BYTE>& data) {
    Transaction transaction(*this, false);
    if (!transaction.begun())
        return ERROR_BADDB;
    KeyId found = 0;
    LONG result = walk(key, {}, found);
    if (result != ERROR_SUCCESS)
        return result;
    Statement select(prepared(R"(SELECT type, data FROM "values" WHERE key = ?1 AND name = ?2)"));
    if (!select)
        return ERROR_BADDB;
    sqlite3_bind_int64(select.get(), 1, key);
    bindText(select.get(), 2, name);
    const int step = select.step();
    if (step != SQLITE_ROW)
        return step == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : ERROR_BADDB;
    type = static_cast<DWORD>(sqlite3_column_int64(select.get(), 0));
    data = columnBlob(select.get(), 1);
    return transaction.finish(ERROR_SUCCESS);
}

LONG Hive::setValue(KeyId key, std::string_view name, DWORD type, const BYTE* data, DWORD size) {
    Transaction transaction(*this, true);
    if (!transaction.begun())
        return ERROR_BADDB;
    KeyId found = 0;
    LONG result = walk(key, {}, found);
    if (result != ERROR_SUCCESS)
        return result;
    // The stored name keeps the spelling of its first writer.
    Statement upsert(prepared(R"(INSERT INTO "values" (key, name, type, data) VALUES (?1, ?2, ?3, ?4)
                                 ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, data = excluded.data)"));
    if (!upsert)
        return ERROR_BADDB;
    static const BYTE kEmpty = 0;
    sqlite3_bind_int64(upsert.get(), 1, key);
    bindText(upsert.get(), 2, name);
    sqlite3_bind_int64(upsert.get(), 3, type);
    // A null pointer would bind SQL NULL; an empty value is a zero-length blob.
    sqlite3_bind_blob(upsert.get(), 4, size ? data : &kEmpty, static_cast<int>(size), SQLITE_TRANSIENT);
    return transaction.finish(upsert.step() == SQLITE_DONE ? ERROR_SUCCESS : ERROR_BADDB);
}

LONG Hive::deleteValue(KeyId key, std::string_view name) {
    Transaction transaction(*this, true);
    if (!transaction.begun())
        return ERROR_BADDB;
    KeyId found = 0;
    LONG result = walk(key, {}, found);
    if (result != ERROR_SUCCESS)
        return result;
    Statement remove(prepared(R"(DELETE FROM "values" WHERE key = ?1 AND name = ?2)"));
    if (!remove)
        return ERROR_BADDB;
    sqlite3_bind_int64(remove.get(), 1, key);
    bindText(remove.get(), 2, name);
    if (remove.step() != SQLITE_DONE)
        return ERROR_BADDB;
    return transaction.finish(sqlite3_changes(m_db) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
}

LONG Hive::subKeyAt(KeyId key, DWORD index, std::string& name) {
    Transaction transaction(*this, false);
    if (!transaction.begun())
        return ERROR_BADDB;
    KeyId found = 0;
    LONG result = walk(key, {}, found);
    if (result == ERROR_SUCCESS)
        result = childAt(key, index, name);
    return transaction.finish(result);
}

LONG Hive::childAt(KeyId key, DWORD index, std::string& name) {
    Statement select(prepared("SELECT name FROM keys WHERE parent = ?1 ORDER BY name LIMIT 1 OFFSET ?2"));
    if (!select)
        return ERROR_BADDB;
    sqlite3_bind_int64(select.get(), 1, key);
    sqlite3_bind_int64(select.get(), 2, index);
    const int step = select.step();
    if (step != SQLITE_ROW)
        return step == SQLITE_DONE ? ERROR_NO_MORE_ITEMS : ERROR_BADDB;
    name = columnText(select.get(), 0);
    return ERROR_SUCCESS;
}

LONG Hive::valueAt(KeyId key, DWORD index, std::string& name, DWORD& type, std::vector<BYTE>& data) {
    Transaction transaction(*this, false);
    if (!transaction.begun())
        return ERROR_BADDB;
    KeyId found = 0;
    LONG result = walk(key, {}, found);
    if (result != ERROR_SUCCESS)
        return result;
    Statement select(
        prepared(R"(SELECT name, type, data FROM "values" WHERE key = ?1 ORDER BY name LIMIT 1 OFFSET ?2)"));
    if (!select)
        return ERROR_BADDB;
    sqlite3_bind_int64(select.get(), 1, key);
    sqlite3_bind_int64(select.get(), 2, index);
    const int step = select.step();
    if (step != SQLITE_ROW)
        return step == SQLITE_DONE ? ERROR_NO_MORE_ITEMS : ERROR_BADDB;
    name = columnText(select.get(), 0);
    type = static_cast<DWORD>(sqlite3_column_int64(select.get(), 1));
    data = columnBlob(select.get(), 2);
    return transaction.finish(ERROR_SUCCESS);
}

} // namespace qelm::registry
