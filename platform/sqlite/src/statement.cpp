/*
 * Statement owns one sqlite3_stmt and finalizes it on destruction, on move assignment and on
 * finalize; a move leaves the source empty. Every other method passes the handle and the given
 * index straight to the matching sqlite3 call, with parameters counted from 1 and columns from 0.
 * The bind calls use SQLITE_TRANSIENT, so SQLite copies the data and the caller's buffer may go
 * once the call returns. The column readers turn SQLite's null pointers into empty strings, views
 * and spans.
 */
#include <sqlite/statement.h>

#include <sqlite3.h>

#include <utility>

namespace qelm::sqlite {

Statement::~Statement() {
    finalize();
}

Statement::Statement(Statement&& other) noexcept : m_statement(std::exchange(other.m_statement, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held before is finalized before the other's handle is taken, so it is not
        // lost.
        finalize();
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

void Statement::finalize() {
    if (m_statement)
        sqlite3_finalize(std::exchange(m_statement, nullptr));
}

int Statement::step() {
    return sqlite3_step(m_statement);
}

void Statement::reset() {
    // sqlite3_reset alone keeps bound values; the clear_bindings after it sets every parameter
    // back to Null. rewind stops after the reset.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

void Statement::rewind() {
    sqlite3_reset(m_statement);
}

int Statement::bindNull(int index) {
    return sqlite3_bind_null(m_statement, index);
}

int Statement::bindInt64(int index, std::int64_t value) {
    return sqlite3_bind_int64(m_statement, index, value);
}

int Statement::bindDouble(int index, double value) {
    return sqlite3_bind_double(m_statement, index, value);
}

int Statement::bindText(int index, std::string_view text) {
    // A null pointer would bind Null; an empty view may carry one.
    return sqlite3_bind_text64(m_statement, index, text.empty() ? "" : text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
}

int Statement::bindBlob(int index, std::span<const unsigned char> data) {
    // A zero-length span may carry a null pointer, which would bind Null; this address gives
    // SQLite a pointer with length 0 instead.
    static const unsigned char empty = 0;
    return sqlite3_bind_blob64(m_statement, index, data.empty() ? &empty : data.data(), data.size(), SQLITE_TRANSIENT);
}

int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(m_statement);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_statement);
}

std::string Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(m_statement, column);
    // sqlite3_column_name can return null (for example, when it cannot allocate), which comes back
    // as an empty string.
    return name ? name : "";
}

std::string Statement::declaredType(int column) const {
    const char* declared = sqlite3_column_decltype(m_statement, column);
    // Null for a column made by an expression, which gives the empty string the header promises.
    return declared ? declared : "";
}

int Statement::columnType(int column) const {
    return sqlite3_column_type(m_statement, column);
}

bool Statement::isNull(int column) const {
    return columnType(column) == SQLITE_NULL;
}

std::int64_t Statement::columnInt64(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

double Statement::columnDouble(int column) const {
    return sqlite3_column_double(m_statement, column);
}

std::string_view Statement::columnTextView(int column) const {
    // The text first, then its length: asking the length first could leave it
    // counted in another encoding.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // The explicit length from sqlite3_column_bytes keeps embedded zeros that a view built from
    // the pointer alone would cut off.
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                : std::string_view();
}

std::span<const unsigned char> Statement::columnBlob(int column) const {
    const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(m_statement, column));
    // SQLite gives a null pointer both for Null and for a zero-length blob, so both read as an
    // empty span.
    return blob ? std::span<const unsigned char>(blob,
                                                 static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                : std::span<const unsigned char>();
}

bool Statement::isReadOnly() const {
    return sqlite3_stmt_readonly(m_statement) != 0;
}

} // namespace qelm::sqlite
