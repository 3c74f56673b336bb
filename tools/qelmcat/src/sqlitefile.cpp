/*
 * Wraps one SQLite connection per catalogue file and turns failed opens, statements and binds into
 * thrown errors instead of result codes. SqliteFile opens the file and runs plain SQL. prepare
 * hands back a Statement tied to that file, which is bound with chained calls, stepped row by row
 * and read by column, and reports failures with the connection's error text. Transaction brackets
 * writes on the same file: it begins at construction and rolls back on destruction unless commit
 * succeeded first.
 */
#include <qelmcat/sqlitefile.h>

#include <qelmcat/error.h>

#include <system_error>

namespace qelm::qelmcat {

SqliteFile::SqliteFile(const std::filesystem::path& path, Mode mode) : m_path(path) {
    std::error_code error;
    // Only Create may name a file that is not there yet. The error_code overload makes a failed
    // status check count as a missing file rather than throw a filesystem error.
    if (mode != Mode::Create && !std::filesystem::is_regular_file(path, error))
        throw CatalogueError("catalogue file " + path.string() + " does not exist");
    // Without SQLITE_OPEN_CREATE, ReadWrite opens only an existing file, so only Create can make
    // one.
    int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (mode == Mode::Create)
        flags |= SQLITE_OPEN_CREATE;
    if (m_db.open(path, flags) != SQLITE_OK)
        throw CatalogueError("cannot open " + m_db.errorText());
    m_db.useExtendedResultCodes();
    // A file that is not a database opens fine; the first read tells. The
    // connection closes itself when the constructor throws.
    execute("PRAGMA schema_version");
}

std::string SqliteFile::lastError() const {
    return m_db.errorMessage();
}

void SqliteFile::execute(std::string_view sql) {
    if (m_db.execute(sql) != SQLITE_OK)
        throw CatalogueError(m_db.errorText());
}

Statement SqliteFile::prepare(std::string_view sql) {
    return Statement(*this, sql);
}

Statement::Statement(SqliteFile& file, std::string_view sql) : m_file(&file) {
    if (file.connection().prepare(sql, m_stmt) != SQLITE_OK)
        throw CatalogueError(file.connection().errorText());
}

// The byte count only feeds the message. SQLITE_TOOBIG becomes a ValueError quoting the
// connection's length limit, which is read by passing -1 and so left unchanged. For example, 3000
// bytes under a 2000 limit gives "holds 3000 bytes, more than the catalogue file takes (2000)".
// Any other code becomes a CatalogueError naming the file.
void Statement::checkBind(int code, std::size_t bytes) {
    if (code == SQLITE_OK)
        return;
    if (code == SQLITE_TOOBIG)
        throw ValueError("holds " + std::to_string(bytes) + " bytes, more than the catalogue file takes (" +
                         std::to_string(sqlite3_limit(m_file->handle(), SQLITE_LIMIT_LENGTH, -1)) + ")");
    throw CatalogueError(m_file->path().string() + ": " + sqlite3_errstr(code));
}

Statement& Statement::bindNull(int index) {
    checkBind(m_stmt.bindNull(index), 0);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    checkBind(m_stmt.bindInt64(index, value), sizeof value);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    checkBind(m_stmt.bindDouble(index, value), sizeof value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    checkBind(m_stmt.bindText(index, text), text.size());
    return *this;
}

// An empty optional stores NULL, so a missing price stays NULL rather than zero.
Statement& Statement::bind(int index, const std::optional<double>& value) {
    return value ? bind(index, *value) : bindNull(index);
}

bool Statement::step() {
    int rc = m_stmt.step();
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw CatalogueError(m_file->connection().errorText());
}

// Meant for statements that return no rows: one step, then a reset so the same statement can be
// bound and run again.
void Statement::run() {
    step();
    reset();
}

void Statement::reset() {
    m_stmt.reset();
}

int Statement::columnCount() const {
    return m_stmt.columnCount();
}

std::string Statement::columnName(int column) const {
    return m_stmt.columnName(column);
}

int Statement::columnType(int column) const {
    return m_stmt.columnType(column);
}

bool Statement::isNull(int column) const {
    return columnType(column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
    return m_stmt.columnInt64(column);
}

double Statement::real(int column) const {
    return m_stmt.columnDouble(column);
}

std::string Statement::text(int column) const {
    return m_stmt.columnText(column);
}

// BEGIN IMMEDIATE takes the write lock at once, so a second writer is turned away here rather than
// partway through its changes.
Transaction::Transaction(SqliteFile& file) : m_file(file) {
    m_file.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // Goes to the connection directly, so a failing rollback is not thrown out of the destructor.
    if (m_open)
        m_file.connection().execute("ROLLBACK");
}

void Transaction::commit() {
    // m_open is cleared only after COMMIT succeeds, so after a failed commit the destructor still
    // rolls back.
    m_file.execute("COMMIT");
    m_open = false;
}

} // namespace qelm::qelmcat
