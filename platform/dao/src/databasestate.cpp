/*
 * Opens and creates SQLite database files and holds each open file's state: the connection, a
 * cache of translated queries, the schema read so far, and weak references to the recordsets open
 * on it. openDatabase and createDatabase build a DatabaseState around a connection made by
 * connect. prepare translates a statement once per text and value shapes, takes a statement from
 * that translation's pool and binds the caller's values. schemaChanged drops both caches so the
 * next prepare translates again. close shuts the tracked recordsets before the connection.
 */
#include "databasestate.h"

#include "errors.h"
#include "likepattern.h"
#include "recordsetstate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace qelm::dao::detail {
namespace {

// Marks the files this layer makes (the letters "QELM").
constexpr int applicationId = 0x51454C4D;
// When the query cache reaches this many translations, prepare empties the whole cache rather than
// evicting a single entry.
constexpr std::size_t cachedQueries = 512;

// A binding with a negative param carries literal text, which is bound as is; any other binding
// binds params[param] according to its variant type.
void bindValue(sqlite::Statement& statement, int index, const Binding& binding,
               const std::vector<com::Variant>& params) {
    if (binding.param < 0) {
        statement.bindText(index, binding.literal);
        return;
    }
    const com::Variant& value = params[static_cast<std::size_t>(binding.param)];
    switch (value.type()) {
    // Empty, Null and Missing all bind SQL NULL.
    case com::VarType::Empty:
    case com::VarType::Null:
    case com::VarType::Missing:
        statement.bindNull(index);
        break;
    case com::VarType::Integer:
    case com::VarType::Long:
        statement.bindInt64(index, value.toLong());
        break;
    case com::VarType::Boolean:
        // True binds as -1, not 1, so a stored true reads back as -1.
        statement.bindInt64(index, value.toBool() ? -1 : 0);
        break;
    case com::VarType::Double:
        statement.bindDouble(index, value.toDouble());
        break;
    case com::VarType::String: {
        // Text goes through boundText only when the binding asks for escaping or for part of the
        // value; otherwise the string is bound unchanged.
        std::string text = binding.escape || binding.part != Binding::Part::Whole ? boundText(binding, value.toString())
                                                                                  : value.toString();
        statement.bindText(index, text);
        break;
    }
    default:
        // Any variant type not listed above raises TypeMismatch.
        throw engineError(err::TypeMismatch);
    }
}

// Adds SQLITE_OPEN_NOMUTEX to the caller's flags, so the connection must not be used by two
// threads at once. Extended result codes are turned on, which is why callers mask rc with 0xff
// before comparing it with primary codes. The busy timeout makes SQLite retry a locked file for
// lockTimeoutMs before it reports busy.
sqlite::Connection connect(const std::string& name, int flags, int lockTimeoutMs) {
    sqlite::Connection connection;
    if (int rc = connection.open(name, flags | SQLITE_OPEN_NOMUTEX); rc != SQLITE_OK)
        throw sqliteError(rc, connection.errorMessage(), name);
    connection.useExtendedResultCodes();
    connection.setBusyTimeout(lockTimeoutMs);
    registerLike(connection.handle());
    return connection;
}

// Reading the schema finds a file that is not a database, or one held
// exclusively by another session.
void probe(sqlite::Connection& db, const std::string& name, bool exclusive) {
    // In exclusive mode, an exclusive transaction under locking_mode=EXCLUSIVE leaves the file
    // lock held by this connection after the commit, which shuts other sessions out. A shared open
    // only reads sqlite_master.
    const char* sql =
        exclusive ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;" : "SELECT count(*) FROM sqlite_master";
    int rc = db.execute(sql);
    if (rc == SQLITE_OK)
        return;
    // Masking turns an extended code into its primary one. For example, SQLITE_BUSY_SNAPSHOT is
    // 517, and 517 & 0xff is 5, which is SQLITE_BUSY.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        throw engineError(err::FileInUse, name);
    throw sqliteError(db.handle(), rc, name);
}

} // namespace

DatabaseState::DatabaseState(std::string fileName, sqlite::Connection open, bool readOnlyFile)
    : name(std::move(fileName)), connection(std::move(open)), readOnly(readOnlyFile) {}

// Closing here means any recordset still alive elsewhere is closed when the last owner of the
// database lets it go.
DatabaseState::~DatabaseState() {
    close();
}

// prepare and run both go through db(), so after close() has emptied the connection they raise
// ObjectInvalid instead of using a null handle.
sqlite3* DatabaseState::db() const {
    if (!connection)
        throw engineError(err::ObjectInvalid);
    return connection.handle();
}

// The order is recordsets first, then the cached queries with their statement pools, then the
// connection, so nothing this state built on the connection outlives it. Weak references that have
// already expired are skipped.
void DatabaseState::close() {
    for (auto& weak : m_recordsets)
        if (auto recordset = weak.lock())
            recordset->close();
    m_recordsets.clear();
    m_queries.clear();
    connection.close();
}

// Expired entries are pruned on each call, so the list does not grow with destroyed recordsets.
// Only a weak reference is kept, so tracking never keeps a recordset alive.
void DatabaseState::track(const std::shared_ptr<RecordsetState>& recordset) {
    std::erase_if(m_recordsets, [](const auto& weak) { return weak.expired(); });
    m_recordsets.push_back(recordset);
}

PreparedStatement DatabaseState::prepare(std::string_view jet, const std::vector<com::Variant>& params) {
    sqlite3* handle = db();
    std::vector<ValueShape> shapes;
    shapes.reserve(params.size());
    // The key is the text, a NUL separator, then one shape code per parameter. The same text with
    // differently shaped string values therefore gets its own translation. Parameters that are not
    // strings all add the code of an empty ValueShape.
    std::string key(jet);
    key += '\0';
    for (const auto& param : params) {
        shapes.push_back(param.type() == com::VarType::String ? shapeOf(param.toString()) : ValueShape{});
        key += shapes.back().code();
    }
    auto found = m_queries.find(key);
    if (found == m_queries.end()) {
        // On a miss with a full cache, every cached translation is dropped before the new one is
        // added.
        if (m_queries.size() >= cachedQueries)
            m_queries.clear();
        auto query = std::make_shared<Query>();
        // Translation reads table definitions through m_schema, which keeps what it read until
        // schemaChanged.
        query->translation = translateJet(jet, shapes, handle, m_schema);
        query->pool = std::make_shared<StatementPool>(query->translation.sql);
        found = m_queries.emplace(std::move(key), std::move(query)).first;
    }
    // The shared_ptr is copied out of the map because schemaChanged in the catch below clears
    // m_queries. That clear would invalidate the iterator and destroy the entry.
    const std::shared_ptr<Query> query = found->second;
    PreparedStatement prepared;
    try {
        // The prepared statement carries the shared pool with it, so the pool stays alive even
        // after the cache drops the query.
        prepared = {query->pool->take(connection, jet), query->pool};
    } catch (const DaoError&) {
        // A table may be missing or changed by another program: read the schema anew next time.
        schemaChanged();
        throw;
    }
    // SQLite numbers its parameters from 1.
    int index = 1;
    for (const auto& binding : query->translation.bindings)
        bindValue(prepared.statement, index++, binding, params);
    return prepared;
}

void DatabaseState::run(const std::string& sql) {
    db(); // error 3420 after Close
    int rc = connection.execute(sql);
    // The SQL text itself is the subject, so a syntax error names the statement that failed.
    if (rc != SQLITE_OK)
        throw sqliteError(db(), rc, sql);
}

// Both caches are cleared together, because every cached translation was made against the schema
// that is now outdated.
void DatabaseState::schemaChanged() {
    m_schema.clear();
    m_queries.clear();
}

// The regular-file check comes first, so a missing name, a directory or a path that cannot be
// examined reports FileNotFound rather than an SQLite error. The error_code overload keeps the
// check from throwing.
std::shared_ptr<DatabaseState> openDatabase(const std::string& name, bool exclusive, bool readOnly, int lockTimeoutMs) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error))
        throw engineError(err::FileNotFound, name);
    sqlite::Connection connection =
        connect(name, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, lockTimeoutMs);
    // Probing before the state is built makes a file that is not a database, or one held by
    // another session, fail the open itself.
    probe(connection, name, exclusive);
    // The state is read-only when the caller asked for it or when the connection reports it opened
    // read-only even though read-write was requested.
    bool writable = !readOnly && !connection.isReadOnly();
    return std::make_shared<DatabaseState>(name, std::move(connection), !writable);
}

// EEXIST reports DatabaseExists, a missing or non-directory path component reports InvalidPath,
// and any other open failure reports CannotOpen.
std::shared_ptr<DatabaseState> createDatabase(const std::string& name, int lockTimeoutMs) {
    // Made here, exclusively, so that two sessions cannot both create it.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            throw engineError(err::DatabaseExists);
        if (errno == ENOENT || errno == ENOTDIR)
            throw engineError(err::InvalidPath, name);
        throw engineError(err::CannotOpen, name);
    }
    ::close(fd);
    // Any failure after the empty file exists, including in connect, deletes the file before
    // rethrowing, so a failed create leaves nothing behind.
    try {
        sqlite::Connection connection = connect(name, SQLITE_OPEN_READWRITE, lockTimeoutMs);
        // Writes the file's header: an empty database rather than an empty file.
        std::string sql = "PRAGMA application_id = " + std::to_string(applicationId);
        int rc = connection.execute(sql);
        if (rc != SQLITE_OK)
            throw sqliteError(connection.handle(), rc, name);
        return std::make_shared<DatabaseState>(name, std::move(connection), false);
    } catch (...) {
        ::unlink(name.c_str());
        throw;
    }
}

} // namespace qelm::dao::detail
