#include <qelmcat/sqlitefile.h>

#include <qelmcat/error.h>

#include <sqlite3.h>

#include <system_error>

namespace qelm::qelmcat {

SqliteFile::SqliteFile(const std::filesystem::path& path, Mode mode) : m_path(path) {
    std::error_code error;
    if (mode != Mode::Create && !std::filesystem::is_regular_file(path, error))
        throw CatalogueError("catalogue file " + path.string() + " does not exist");
    int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (mode == Mode::Create)
        flags |= SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        std::string message = "cannot open " + path.string() + ": " + lastError();
        sqlite3_close(m_db);
        m_db = nullptr;
        throw CatalogueError(message);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // A file that is not a database opens fine; the first read tells.
    try {
        execute("PRAGMA schema_version");
    } catch (const CatalogueError&) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

SqliteFile::~SqliteFile() {
    sqlite3_close(m_db);
}

std::string SqliteFile::lastError() const {
    return m_db ? sqlite3_errmsg(m_db) : "out of memory";
}

void SqliteFile::execute(std::string_view sql) {
    std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string reason = message ? message : lastError();
        sqlite3_free(message);
        throw CatalogueError(m_path.string() + ": " + reason);
    }
}

Statement SqliteFile::prepare(std::string_view sql) {
    return Statement(*this, sql);
}

Statement::Statement(SqliteFile& file, std::string_view sql) : m_file(&file) {
    if (sqlite3_prepare_v2(file.handle(), sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
        throw CatalogueError(file.path().string() + ": " + file.lastError());
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept : m_file(other.m_file), m_stmt(other.m_stmt) {
    other.m_stmt = nullptr;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    sqlite3_bind_double(m_stmt, index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // Empty text must stay text, not Null: give SQLite a non-null pointer.
    sqlite3_bind_text64(m_stmt, index, text.empty() ? "" : text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement& Statement::bind(int index, const std::optional<double>& value) {
    return value ? bind(index, *value) : bindNull(index);
}

bool Statement::step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw CatalogueError(m_file->path().string() + ": " + m_file->lastError());
}

void Statement::run() {
    step();
    reset();
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

std::string Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(m_stmt, column);
    return name ? name : "";
}

int Statement::columnType(int column) const {
    return sqlite3_column_type(m_stmt, column);
}

bool Statement::isNull(int column) const {
    return columnType(column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

std::string Statement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
}

Transaction::Transaction(SqliteFile& file) : m_file(file) {
    m_file.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (m_open)
        sqlite3_exec(m_file.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    m_file.execute("COMMIT");
    m_open = false;
}

} // namespace qelm::qelmcat
