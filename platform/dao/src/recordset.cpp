/*
 * RecordsetState reads the rows of one prepared statement forward, one SQLite step per row, and
 * keeps the current position and the count of rows reached so far. Recordset is a thin handle over
 * that state, and Field objects hold the same shared state to read values of the current row.
 * Every public call except the constructor goes through check, directly or through columns(), so
 * once the statement is gone they throw ObjectInvalid. Closing hands the statement back to its
 * pool while the database is still open.
 */
#include <dao/recordset.h>

#include "errors.h"
#include "fieldlist.h"
#include "recordsetstate.h"

#include <dao/constants.h>

#include <algorithm>
#include <limits>

namespace qelm::dao {
namespace detail {

// Closing here also returns the statement to its pool when the last holder of the state goes away.
RecordsetState::~RecordsetState() {
    close();
}

void RecordsetState::check() const {
    if (!prepared.statement)
        throw engineError(err::ObjectInvalid);
}

bool RecordsetState::step() {
    check();
    int rc = prepared.statement.step();
    if (rc == SQLITE_ROW) {
        bof = eof = false;
        ++position;
        // After a rewind the position starts again at -1, so rows read a second time never lower
        // the count: after three rows reached is 3, and MoveFirst leaves it at 3.
        reached = std::max(reached, position + 1);
        return true;
    }
    // A failed step also counts as the end, so MoveNext refuses to step further.
    eof = true;
    if (rc != SQLITE_DONE) {
        // The error is built before the rewind, so it describes the failed step.
        DaoError error = sqliteError(database->db(), rc, source);
        prepared.statement.rewind();
        throw error;
    }
    return false;
}

void RecordsetState::close() {
    if (!prepared.statement)
        return;
    // With the database closed the statement is not pooled, only finalized below.
    if (database && !database->closed())
        prepared.pool->giveBack(std::move(prepared.statement));
    prepared.statement.finalize();
    prepared.pool.reset();
    bof = eof = true;
}

const ColumnSet& RecordsetState::columns() const {
    check();
    return prepared.pool->columns();
}

// A declared column type wins; for an expression (type 0) the storage class on the current row
// decides, so `SELECT count(*)` gives dbLong. Past the end, or for a Null value, the answer is
// dbText.
int RecordsetState::columnType(int column) const {
    int type = columns().types[static_cast<std::size_t>(column)];
    if (type != 0)
        return type;
    // An expression: the kind of its value on the current row decides.
    switch (eof ? SQLITE_NULL : prepared.statement.columnType(column)) {
    case SQLITE_INTEGER:
        return dbLong;
    case SQLITE_FLOAT:
        return dbDouble;
    case SQLITE_BLOB:
        return dbLongBinary;
    default:
        return dbText;
    }
}

// Maps SQLite's storage class to a Variant; the declared field type only narrows integers.
com::Variant RecordsetState::value(int column) const {
    check();
    if (eof || bof)
        throw engineError(err::NoCurrentRecord);
    const sqlite::Statement& statement = prepared.statement;
    switch (statement.columnType(column)) {
    case SQLITE_NULL:
        return com::Variant::null();
    case SQLITE_INTEGER: {
        std::int64_t number = statement.columnInt64(column);
        int type = prepared.pool->columns().types[static_cast<std::size_t>(column)];
        if (type == dbBoolean)
            return com::Variant(number != 0);
        // Integer and Byte columns come back as 16-bit when the value fits: 300 gives an int16,
        // 70000 falls through to int32.
        if ((type == dbInteger || type == dbByte) && number >= std::numeric_limits<std::int16_t>::min() &&
            number <= std::numeric_limits<std::int16_t>::max())
            return com::Variant(static_cast<std::int16_t>(number));
        if (number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max())
            return com::Variant(static_cast<std::int32_t>(number));
        // Past 32 bits the value becomes a double, e.g. 2^40.
        return com::Variant(static_cast<double>(number));
    }
    case SQLITE_FLOAT:
        return com::Variant(statement.columnDouble(column));
    default: {
        // Text, and a blob's bytes as they are.
        auto bytes = statement.columnBlob(column);
        return com::Variant(std::string(bytes.begin(), bytes.end()));
    }
    }
}

} // namespace detail

Recordset::Recordset(std::shared_ptr<detail::RecordsetState> state) : m_state(std::move(state)) {}

// Only the rows read so far, not the size of the result: it grows as MoveNext reaches new rows.
long Recordset::RecordCount() const {
    m_state->check();
    return m_state->reached;
}

bool Recordset::Eof() const {
    m_state->check();
    return m_state->eof;
}

bool Recordset::Bof() const {
    m_state->check();
    return m_state->bof;
}

// Without any row ever reached there is nothing to go back to, even before the first step.
void Recordset::MoveFirst() {
    m_state->check();
    if (m_state->reached == 0)
        throw detail::engineError(err::NoCurrentRecord);
    if (m_state->position == 0 && !m_state->eof)
        return; // already there: no second search
    // Rewinding and stepping runs the query again from its first row.
    m_state->prepared.statement.rewind();
    m_state->position = -1;
    m_state->step();
}

void Recordset::MoveNext() {
    m_state->check();
    if (m_state->eof)
        throw detail::engineError(err::NoCurrentRecord);
    m_state->step();
}

// The name is matched without regard to ASCII case.
Field Recordset::Fields(std::string_view name) const {
    int column = m_state->columns().find(name);
    if (column < 0)
        throw detail::engineError(err::ItemNotFound);
    return Field(m_state, column);
}

dao::Fields Recordset::Fields() const {
    m_state->check();
    return dao::Fields(detail::recordsetFields(m_state));
}

void Recordset::Close() {
    m_state->check();
    m_state->close();
}

} // namespace qelm::dao
