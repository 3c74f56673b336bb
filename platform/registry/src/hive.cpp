/*
 * Keeps the registry in an SQLite file: a keys table linking each key to its parent by id, and a
 * values table keyed by key id and name, both compared without regard to case. open must come
 * first: it checks that the file holds only hive tables, switches it to WAL and creates the schema
 * with the seven root rows. Each public operation runs inside a Transaction, which nests under an
 * outer one so that writeBatch commits all of its keys at once or none. Operations first check
 * through walk that their key row still exists, so a key deleted meanwhile gives
 * ERROR_KEY_DELETED. Enumeration goes through itemAt, which keeps a list per snapshot and reloads
 * it once m_writes shows a write transaction of this hive ended since.
 */
#include "hive.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <span>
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
// Ids 1 to 7 are the roots; deleteKey and deleteTree refuse any key at or below this id, and
// AUTOINCREMENT gives every key created after the roots a higher id.
constexpr KeyId kLastRoot = 7;

// Run on every open; IF NOT EXISTS and INSERT OR IGNORE make a second run change nothing. With
// UNIQUE (parent, name) under NOCASE, "Foo" and "FOO" below one parent are the same key; a parent
// of 0 marks a root.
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

// The key and every key below it. UNION, not UNION ALL: a damaged hive whose
// parent links run in a circle still gives a finite set.
#define QELM_KEY_TREE                                                                                                  \
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) "

// Masks off the extended-code bits, so extended busy and locked codes count as busy too.
bool isBusy(int code) {
    code &= 0xFF;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

std::vector<BYTE> blobOf(std::span<const unsigned char> blob) {
    return std::vector<BYTE>(blob.begin(), blob.end());
}

} // namespace

using Statement = sqlite::StatementRun;

// One operation of the hive: BEGIN IMMEDIATE for writes takes the write lock
// up front, so two writers never deadlock upgrading a read lock. Inside a
// batch the operations join the batch's transaction, which alone commits.
class Hive::Transaction final {
public:
    // Only the outermost Transaction issues BEGIN; a nested one counts as begun at once and only
    // raises the depth, so its statements run in the enclosing transaction.
    Transaction(Hive& hive, bool write) : m_hive(hive), m_outermost(hive.m_transactionDepth == 0), m_write(write) {
        m_begun = !m_outermost || hive.execute(write ? "BEGIN IMMEDIATE" : "BEGIN");
        if (m_begun)
            ++hive.m_transactionDepth;
    }
    // An outermost transaction not committed (an early return on error) is rolled back here, which
    // inside writeBatch undoes every key written so far.
    ~Transaction() {
        if (!m_begun)
            return;
        --m_hive.m_transactionDepth;
        if (m_outermost && !m_done)
            m_hive.execute("ROLLBACK");
        // Counted after a rollback or a failed COMMIT as well; any change of m_writes is enough
        // for itemAt to drop a kept list.
        if (m_outermost && m_write)
            ++m_hive.m_writes;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // ERROR_SUCCESS, or ERROR_BADDB with the reason recorded.
    LONG begun() { return m_begun ? ERROR_SUCCESS : m_hive.bad(); }
    // The result of the operation, made to stick when it succeeded.
    LONG finish(LONG result) {
        // A nested transaction leaves committing to the outermost one; a failed result commits
        // nothing and the destructor rolls back.
        if (result != ERROR_SUCCESS || !m_outermost)
            return result;
        m_done = m_hive.execute("COMMIT");
        return m_done ? ERROR_SUCCESS : m_hive.bad();
    }

private:
    Hive& m_hive;
    bool m_outermost;
    bool m_write;
    bool m_begun = false;
    bool m_done = false;
};

Hive::~Hive() = default;

// 0 for a handle that is no predefined root; rows get ids from 1 up, so walk finds no row 0 and
// gives ERROR_KEY_DELETED.
KeyId Hive::rootId(HKEY root) {
    for (const Root& entry : kRoots)
        if (entry.handle == root)
            return entry.id;
    return 0;
}

// Records why the hive failed in m_failure: the given text, or SQLite's latest error message when
// none is given.
LONG Hive::bad(std::string reason) {
    m_failure = !reason.empty() ? std::move(reason) : m_db.errorMessage();
    return ERROR_BADDB;
}

LONG Hive::open() {
    if (m_db.open(m_file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK)
        return bad();
    // Every later statement waits up to a minute for another process's lock before reporting busy.
    m_db.setBusyTimeout(kBusyTimeoutMs);
    if (LONG result = checkContents(); result != ERROR_SUCCESS)
        return result;
    // Switching a new file to WAL needs a lock that the busy handler does not
    // wait for; another process creating the hive at the same moment is waited
    // out here. Any other failure (a file that is no database) is final.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        Statement mode(prepared("PRAGMA journal_mode=WAL"));
        // A statement that cannot be prepared is judged by the connection's error code, so a busy
        // prepare is retried as well.
        const int step = mode ? mode->step() : m_db.errorCode();
        // Done only once the file reports "wal"; a row naming another mode falls through to the
        // deadline check and is retried.
        if (step == SQLITE_ROW && mode->columnTextView(0) == "wal")
            break;
        if (step != SQLITE_ROW && !isBusy(step))
            return bad();
        if (std::chrono::steady_clock::now() >= deadline)
            return bad("the file stays locked by another process");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // FULL: every committed write is on disk before the call returns.
    if (!execute("PRAGMA synchronous=FULL"))
        return bad();
    return createSchema();
}

// The tables and root rows appear together or not at all, inside one write transaction.
LONG Hive::createSchema() {
    Transaction transaction(*this, true);
    if (LONG begun = transaction.begun(); begun != ERROR_SUCCESS)
        return begun;
    return transaction.finish(execute(kSchema) ? ERROR_SUCCESS : bad());
}

// Another program's database is not made into a hive by adding tables to it,
// nor switched to another journal: what the file holds is asked before
// anything is written.
LONG Hive::checkContents() {
    // Lists user tables, leaving out SQLite's own such as sqlite_sequence from AUTOINCREMENT; the
    // backslash escapes the underscore, which LIKE would otherwise take as any one character.
    Statement tables(prepared(R"(SELECT name FROM sqlite_master WHERE type = 'table'
                                 AND name NOT LIKE 'sqlite\_%' ESCAPE '\')"));
    if (!tables)
        return bad();
    std::vector<std::string> names;
    int step = SQLITE_ROW;
    while ((step = tables->step()) == SQLITE_ROW)
        names.push_back(tables->columnText(0));
    if (step != SQLITE_DONE)
        return bad();
    // A file with no tables, or with only keys and values, passes; any other table refuses the
    // file.
    for (const std::string& name : names) {
        const char* probe = name == "keys"     ? "SELECT id, parent, name FROM keys LIMIT 0"
                            : name == "values" ? R"(SELECT key, name, type, data FROM "values" LIMIT 0)"
                                               : nullptr;
        if (!probe)
            return bad("it is a database of another kind (table \"" + name + "\"), not a registry hive");
        // Tables of the right names may still have other columns.
        sqlite::Statement statement;
        // Preparing alone fails on a missing column; LIMIT 0 keeps the probe from reading rows.
        if (m_db.prepare(probe, statement) != SQLITE_OK)
            return bad("its tables are not those of a registry hive (" + m_db.errorMessage() + ")");
    }
    return ERROR_SUCCESS;
}

bool Hive::execute(const char* sql) {
    return m_db.execute(sql) == SQLITE_OK;
}

// Each SQL text is prepared once with SQLITE_PREPARE_PERSISTENT and kept; later calls get the kept
// statement. A failed prepare keeps nothing and gives nullptr, which callers turn into bad().
sqlite::Statement* Hive::prepared(const char* sql) {
    for (auto& [text, statement] : m_statements)
        if (text == sql)
            return &statement;
    sqlite::Statement statement;
    if (m_db.prepare(sql, statement, SQLITE_PREPARE_PERSISTENT) != SQLITE_OK)
        return nullptr;
    return &m_statements.emplace_back(sql, std::move(statement)).second;
}

// Name matching is case-blind through the column's NOCASE collation; ERROR_FILE_NOT_FOUND when no
// child has the name, ERROR_BADDB when the step fails.
LONG Hive::childOf(KeyId parent, std::string_view name, KeyId& child) {
    Statement select(prepared("SELECT id FROM keys WHERE parent = ?1 AND name = ?2"));
    if (!select)
        return bad();
    select->bindInt64(1, parent);
    select->bindText(2, name);
    const int step = select->step();
    if (step == SQLITE_ROW) {
        // walk passes one variable as both parent and child; parent was taken by value and already
        // bound, so overwriting child here is harmless.
        child = select->columnInt64(0);
        return ERROR_SUCCESS;
    }
    return step == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : bad();
}

// The start key is checked first, so a key deleted meanwhile gives ERROR_KEY_DELETED while a
// missing name further down gives ERROR_FILE_NOT_FOUND. Example: walk(3, {"SOFTWARE", "X"}) checks
// row 3, then finds SOFTWARE under 3 and X under that id.
LONG Hive::walk(KeyId parent, const std::vector<std::string>& names, KeyId& found) {
    Statement exists(prepared("SELECT 1 FROM keys WHERE id = ?1"));
    if (!exists)
        return bad();
    exists->bindInt64(1, parent);
    const int step = exists->step();
    if (step != SQLITE_ROW)
        return step == SQLITE_DONE ? ERROR_KEY_DELETED : bad();
    found = parent;
    for (const std::string& name : names)
        if (LONG result = childOf(found, name, found); result != ERROR_SUCCESS)
            return result;
    return ERROR_SUCCESS;
}

LONG Hive::hasChildren(KeyId key, bool& any) {
    Statement select(prepared("SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1"));
    if (!select)
        return bad();
    select->bindInt64(1, key);
    const int step = select->step();
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        return bad();
    any = step == SQLITE_ROW;
    return ERROR_SUCCESS;
}

// An empty name list makes walk only check that the row exists, inside a read transaction.
LONG Hive::keyExists(KeyId key) {
    KeyId found = 0;
    return openPath(key, {}, found);
}

// A read transaction keeps every lookup of the walk on one view of the file, so a write by another
// process cannot land between two steps.
LONG Hive::openPath(KeyId parent, const std::vector<std::string>& names, KeyId& found) {
    Transaction transaction(*this, false);
    if (LONG begun = transaction.begun(); begun != ERROR_SUCCESS)
        return begun;
    return transaction.finish(walk(parent, names, found));
}

// Each name is looked up and inserted only when missing, so existing keys are reused and all new
// keys of the path commit together. Example: with HKLM\SOFTWARE present, names {"SOFTWARE", "A",
// "B"} under 3 find SOFTWARE, insert A and B, and created ends as B's id.
LONG Hive::createPath(KeyId parent, const std::vector<std::string>& names, KeyId& created) {
    Transaction transaction(*this, true);
    if (LONG begun = transaction.begun(); begun != ERROR_SUCCESS)
        return begun;
    // Checks that the start key still exists and sets created to it, which is the result for an
    // empty name list.
    LONG result = walk(parent, {}, created);
    for (std::size_t i = 0; i < names.size() && result == ERROR_SUCCESS; ++i) {
        result = childOf(created, names[i], created);
        // Any result other than not-found skips the insert; on a failure the loop test then stops.
        if (result != ERROR_FILE_NOT_FOUND)
            continue;
        Statement insert(prepared("INSERT INTO keys (parent, name) VALUES (?1, ?2)"));
        if (!insert)
            return bad();
        insert->bindInt64(1, created);
        insert->bindText(2, names[i]);
        if (insert->step() != SQLITE_DONE)
            return bad();
        // The new row's id becomes the parent for the next name.
        created = m_db.lastInsertRowId();
        result = ERROR_SUCCESS;
    }
    return transaction.finish(result);
}

// Values are deleted before the key row, both in one transaction, so no values are left pointing
// at a deleted key.
LONG Hive::deleteKey(KeyId parent, const std::vector<std::string>& names) {
    Transaction transaction(*this, true);
    if (LONG begun = transaction.begun(); begun != ERROR_SUCCESS)
        return begun;
    KeyId key = 0;
    LONG result = walk(parent, names, key);
    if (result != ERROR_SUCCESS)
        return result;
    if (key <= kLastRoot)
        return ERROR_ACCESS_DENIED;
    bool children = false;
    if (result = hasChildren(key, children); result != ERROR_SUCCESS)
        return result;
    if (children)
        return ERROR_ACCESS_DENIED;
    Statement values(prepared(R"(DELETE FROM "values" WHERE key = ?1)"));
    Statement row(prepared("DELETE FROM keys WHERE id = ?1"));
    if (!values || !row)
        return bad();
    values->bindInt64(1, key);
    row->bindInt64(1, key);
    if (values->step() != SQLITE_DONE || row->step() != SQLITE_DONE)
        return bad();
    return transaction.finish(ERROR_SUCCESS);
}

// With keepTop the top key's own row stays while its values and everything below it go; without it
// ?2 is 0, which matches no key.
LONG Hive::deleteTree(KeyId parent, const std::vector<std::string>& names, bool keepTop) {
    Transaction transaction(*this, true);
    if (LONG begun = transaction.begun(); begun != ERROR_SUCCESS)
        return begun;
    KeyId key = 0;
    if (LONG result = walk(parent, names, key); result != ERROR_SUCCESS)
        return result;
    // Checked before keepTop is looked at, so even emptying a root is refused.
    if (key <= kLastRoot)
        return ERROR_ACCESS_DENIED;
    // One statement each for the whole tree, whatever its depth: no walk
    // key by key, no recursion.
    Statement values(prepared(QELM_KEY_TREE R"(DELETE FROM "values" WHERE key IN tree)"));
    // id > ?3 keeps root rows out of the deletion even when damaged parent links lead back to a
    // root.
    Statement keys(prepared(QELM_KEY_TREE "DELETE FROM keys WHERE id IN tree AND id <> ?2 AND id > ?3"));
    if (!values || !keys)
        return bad();
    values->bindInt64(1, key);
    keys->bindInt64(1, key);
    keys->bindInt64(2, keepTop ? key : 0);
    keys->bindInt64(3, kLastRoot);
    // Values go first: their tree query reads the keys table, so deleting the key rows first would
    // leave the values behind.
    if (values->step() != SQLITE_DONE || keys->step() != SQLITE_DONE)
        return bad();
    return transaction.finish(ERROR_SUCCESS);
}

// walk serves only as the existence check; the lookup then runs on key itself. A missing value
// gives ERROR_FILE_NOT_FOUND, unlike ERROR_KEY_DELETED for a missing key.
LONG Hive::queryValue(KeyId key, std::string_view name, DWORD& type, std::vector<BYTE>& data) {
    Transaction transaction(*this, false);
    if (LONG begun = transaction.begun(); begun != ERROR_SUCCESS)
        return begun;
    KeyId found = 0;
    LONG result = walk(key, {}, found);
    if (result != ERROR_SUCCESS)
        return result;
    Statement select(prepared(R"(SELECT type, data FROM "values" WHERE key = ?1 AND name = ?2)"));
    if (!select)
        return bad();
    select->bindInt64(1, key);
    select->bindText(2, name);
    const int step = select->step();
    if (step != SQLITE_ROW)
        return step == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : bad();
    type = static_cast<DWORD>(select->columnInt64(0));
    data = blobOf(select->columnBlob(1));
    return transaction.finish(ERROR_SUCCESS);
}

// A missing key row gives ERROR_KEY_DELETED before anything is written; otherwise one upsert sets
// the value whether or not it existed.
LONG Hive::setValue(KeyId key, std::string_view name, DWORD type, const BYTE* data, DWORD size) {
    Transaction transaction(*this, true);
    if (LONG begun = transaction.begun(); begun != ERROR_SUCCESS)
        return begun;
    KeyId found = 0;
    LONG result = walk(key, {}, found);
    if (result != ERROR_SUCCESS)
        return result;
    // The stored name keeps the spelling of its first writer.
    Statement upsert(prepared(R"(INSERT INTO "values" (key, name, type, data) VALUES (?1, ?2, ?3, ?4)
                                 ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, data = excluded.data)"));
    if (!upsert)
        return bad();
    upsert->bindInt64(1, key);
    upsert->bindText(2, name);
    upsert->bindInt64(3, type);
    // An empty value is a zero-length blob, not Null.
    upsert->bindBlob(4, std::span<const BYTE>(data, size));
    return transaction.finish(upsert->step() == SQLITE_DONE ? ERROR_SUCCESS : bad());
}

LONG Hive::deleteValue(KeyId key, std::string_view name) {
    Transaction transaction(*this, true);
    if (LONG begun = transaction.begun(); begun != ERROR_SUCCESS)
        return begun;
    KeyId found = 0;
    LONG result = walk(key, {}, found);
    if (result != ERROR_SUCCESS)
        return result;
    Statement remove(prepared(R"(DELETE FROM "values" WHERE key = ?1 AND name = ?2)"));
    if (!remove)
        return bad();
    remove->bindInt64(1, key);
    remove->bindText(2, name);
    if (remove->step() != SQLITE_DONE)
        return bad();
    // changes() counts rows of the DELETE just run, so zero means no value of that name, reported
    // as ERROR_FILE_NOT_FOUND.
    return transaction.finish(m_db.changes() > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
}

// Runs in the caller's transaction. Rows come sorted under NOCASE, so order ignores letter case; a
// limit of -1 means no limit to SQLite, which itemAt uses to read the whole list from offset.
LONG Hive::loadSubKeys(KeyId key, DWORD offset, std::int64_t limit, std::vector<std::string>& names) {
    Statement select(prepared("SELECT name FROM keys WHERE parent = ?1 ORDER BY name LIMIT ?2 OFFSET ?3"));
    if (!select)
        return bad();
    select->bindInt64(1, key);
    select->bindInt64(2, limit);
    select->bindInt64(3, offset);
    int step = SQLITE_ROW;
    while ((step = select->step()) == SQLITE_ROW)
        names.push_back(select->columnText(0));
    return step == SQLITE_DONE ? ERROR_SUCCESS : bad();
}

// Same paging as loadSubKeys, for the key's values with their type and bytes.
LONG Hive::loadValues(KeyId key, DWORD offset, std::int64_t limit, std::vector<StoredValue>& values) {
    Statement select(
        prepared(R"(SELECT name, type, data FROM "values" WHERE key = ?1 ORDER BY name LIMIT ?2 OFFSET ?3)"));
    if (!select)
        return bad();
    select->bindInt64(1, key);
    select->bindInt64(2, limit);
    select->bindInt64(3, offset);
    int step = SQLITE_ROW;
    while ((step = select->step()) == SQLITE_ROW)
        values.push_back(
            {select->columnText(0), static_cast<DWORD>(select->columnInt64(1)), blobOf(select->columnBlob(2))});
    return step == SQLITE_DONE ? ERROR_SUCCESS : bad();
}

// The index-th item through a handle's snapshot: served from it when the
// whole list is current; the whole list read when a walk on this handle goes
// on; otherwise only the one row, which starts a walk.
template <class Item, class Load>
LONG itemAt(KeyId key, DWORD index, Snapshot<Item>& snapshot, std::uint64_t writes, Load load, const Item*& item) {
    using Phase = typename Snapshot<Item>::Phase;
    // A walk goes on when a later index of the same key is asked with no write by this hive since
    // the snapshot was taken; index 0 always starts afresh.
    const bool goesOn = index > 0 && snapshot.phase != Phase::Empty && snapshot.of(key, writes);
    if (!(goesOn && snapshot.phase == Phase::Whole)) {
        // Example: index 0 loads only row 0 (Started); index 1 reads the whole list from offset 0
        // (Whole); indices 2, 3 and on are served from it. A first call at index 5 reads only the
        // row at offset 5.
        const bool whole = goesOn;
        snapshot = Snapshot<Item>{key, writes, whole ? Phase::Whole : Phase::Started, whole ? 0 : index, {}};
        // On failure the snapshot is reset to Empty so that the next call starts over.
        if (LONG result = load(snapshot.first, whole ? -1 : 1, snapshot.items); result != ERROR_SUCCESS) {
            snapshot = Snapshot<Item>{};
            return result;
        }
    }
    item = snapshot.at(index);
    // Past the end of the list the item is null and the caller gets ERROR_NO_MORE_ITEMS.
    return item ? ERROR_SUCCESS : ERROR_NO_MORE_ITEMS;
}

// The returned name points into snapshot, so it lasts only until snapshot is next changed.
LONG Hive::subKeyAt(KeyId key, DWORD index, Snapshot<std::string>& snapshot, const std::string*& name) {
    Transaction transaction(*this, false);
    if (LONG begun = transaction.begun(); begun != ERROR_SUCCESS)
        return begun;
    KeyId found = 0;
    LONG result = walk(key, {}, found);
    if (result == ERROR_SUCCESS)
        result = itemAt(
            key, index, snapshot, m_writes,
            [&](DWORD offset, std::int64_t limit, std::vector<std::string>& names) {
                return loadSubKeys(key, offset, limit, names);
            },
            name);
    return transaction.finish(result);
}

// As subKeyAt, for values; the StoredValue pointer likewise lives in snapshot.
LONG Hive::valueAt(KeyId key, DWORD index, Snapshot<StoredValue>& snapshot, const StoredValue*& value) {
    Transaction transaction(*this, false);
    if (LONG begun = transaction.begun(); begun != ERROR_SUCCESS)
        return begun;
    KeyId found = 0;
    LONG result = walk(key, {}, found);
    if (result == ERROR_SUCCESS)
        result = itemAt(
            key, index, snapshot, m_writes,
            [&](DWORD offset, std::int64_t limit, std::vector<StoredValue>& values) {
                return loadValues(key, offset, limit, values);
            },
            value);
    return transaction.finish(result);
}

// Each path starts at its root's fixed id; inside writeBatch's transaction, createPath and
// setValue only join it, so nothing commits key by key.
LONG Hive::writeKey(const KeyContent& content) {
    KeyId key = 0;
    if (LONG result = createPath(rootId(content.path.root), splitKeyPath(content.path.subKey), key);
        result != ERROR_SUCCESS)
        return result;
    for (const Value& value : content.values)
        if (LONG result =
                setValue(key, value.name, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
            result != ERROR_SUCCESS)
            return result;
    return ERROR_SUCCESS;
}

// The first failing key returns early, and the outer transaction's destructor then rolls back
// every key and value written before it.
LONG Hive::writeBatch(const std::vector<KeyContent>& keys) {
    Transaction transaction(*this, true);
    if (LONG begun = transaction.begun(); begun != ERROR_SUCCESS)
        return begun;
    for (const KeyContent& content : keys)
        if (LONG result = writeKey(content); result != ERROR_SUCCESS)
            return result;
    return transaction.finish(ERROR_SUCCESS);
}

} // namespace qelm::registry
