/*
 * Implements the Database handle over a shared DatabaseState. OpenRecordset prepares a statement
 * with its bound values, refuses action statements, steps to the first row and registers the
 * recordset with the state. Execute steps a prepared statement to completion and returns the rows
 * changed. It maps busy or locked results to the engine's lock error, hands the statement back to
 * its pool on both paths, and tells the state when the schema may have changed.
 */
#include <dao/database.h>

#include "databasestate.h"
#include "errors.h"
#include "recordsetstate.h"
#include "states.h"

#include <text/lettercase.h>

namespace qelm::dao {
namespace {

// Upper-cases at most six characters after leading whitespace: "  drop table x" gives "DROP T",
// which starts with "DROP".
bool changesSchema(std::string_view sql) {
    auto start = sql.find_first_not_of(" \t\r\n");
    // A blank statement changes nothing.
    if (start == std::string_view::npos)
        return false;
    const std::string word = text::asciiUpperCase(sql.substr(start, 6));
    return word == "CREATE" || word.starts_with("DROP") || word.starts_with("ALTER");
}

} // namespace

Database::Database(std::shared_ptr<detail::DatabaseState> state) : m_state(std::move(state)) {}

std::string Database::Name() const {
    return m_state->name;
}

bool Database::Updatable() const {
    m_state->db();
    return !m_state->readOnly;
}

Recordset Database::OpenRecordset(std::string_view sql) {
    return OpenRecordset(sql, {});
}

Recordset Database::OpenRecordset(std::string_view sql, const std::vector<com::Variant>& params) {
    auto state = std::make_shared<detail::RecordsetState>();
    state->database = m_state;
    state->prepared = m_state->prepare(sql, params);
    state->source = sql;
    if (!state->prepared.statement.isReadOnly())
        throw detail::engineError(err::InvalidOperation); // an action statement: Execute runs those
    // Stepping now places the recordset on its first row, so Eof is known at once for an empty
    // result.
    state->step();
    // Tracking lets Database::Close close recordsets still open.
    m_state->track(state);
    return Recordset(state);
}

long Database::Execute(std::string_view sql, const std::vector<com::Variant>& params) {
    detail::PreparedStatement prepared = m_state->prepare(sql, params);
    int rc = SQLITE_ROW;
    // Steps until there are no more rows, so a statement that yields rows still runs to its end.
    while (rc == SQLITE_ROW)
        rc = prepared.statement.step();
    // Taken right after stepping, before anything else runs on this connection, because
    // sqlite3_changes reports the most recent change.
    long changed = sqlite3_changes(m_state->db());
    if (rc != SQLITE_DONE) {
        // Another session holding the file stops a change: the engine's "currently locked".
        bool locked = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
        DaoError error = locked ? detail::engineError(err::Locked) : detail::sqliteError(m_state->db(), rc, sql);
        // The statement goes back to the pool before the throw, so a failure does not lose it.
        prepared.pool->giveBack(std::move(prepared.statement));
        throw error;
    }
    prepared.pool->giveBack(std::move(prepared.statement));
    if (changesSchema(sql))
        m_state->schemaChanged();
    return changed;
}

dao::TableDefs Database::TableDefs() const {
    m_state->db();
    return dao::TableDefs(m_state);
}

TableDef Database::CreateTableDef(const std::string& name) const {
    m_state->db();
    auto state = std::make_shared<detail::TableDefState>();
    state->name = name;
    return TableDef(state);
}

void Database::Close() {
    m_state->db();
    m_state->close();
}

} // namespace qelm::dao
