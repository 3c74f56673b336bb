/*
 * Keeps a statement's result in memory as column names and rows, with a cursor index into the
 * rows, an open flag and a count of affected rows for statements that return none. Every public
 * accessor first checks the open flag. Accessors that read a value also check that the cursor is
 * on a row, and field lookups check the ordinal. Each failure raises AuthoringError with its own
 * number and message.
 */
#include <authoring/authoringerror.h>
#include <authoring/recordset.h>

#include "statementtext.h"

namespace qelm::authoring {
namespace {

const char* const noCurrentRecord =
    "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.";
const char* const itemNotFound =
    "Item cannot be found in the collection corresponding to the requested name or ordinal.";

} // namespace

Recordset::Recordset(std::vector<std::string> names, std::vector<std::vector<com::Variant>> rows)
    : m_names(std::move(names)), m_rows(std::move(rows)) {}

// Used for statements without result columns: there are no names and no rows, so RecordCount gives
// 0 and only the affected count carries information.
Recordset Recordset::withoutRows(long recordsAffected) {
    Recordset result;
    result.m_recordsAffected = recordsAffected;
    return result;
}

void Recordset::requireOpen() const {
    if (!m_open)
        throw AuthoringError(err::ObjectClosed, "Operation is not allowed when the object is closed.");
}

long Recordset::RecordCount() const {
    requireOpen();
    return static_cast<long>(m_rows.size());
}

bool Recordset::Eof() const {
    requireOpen();
    return m_position >= m_rows.size();
}

void Recordset::MoveFirst() {
    requireOpen();
    m_position = 0;
}

// Eof also performs the open check, so on a closed recordset this raises ObjectClosed rather than
// NoCurrentRecord.
void Recordset::MoveNext() {
    if (Eof())
        throw AuthoringError(err::NoCurrentRecord, noCurrentRecord);
    ++m_position;
}

// Because the open check runs first, closing a recordset a second time throws ObjectClosed.
void Recordset::Close() {
    requireOpen();
    m_open = false;
    m_rows.clear();
}

int Recordset::FieldCount() const {
    requireOpen();
    return static_cast<int>(m_names.size());
}

const std::vector<com::Variant>& Recordset::currentRow() const {
    if (Eof())
        throw AuthoringError(err::NoCurrentRecord, noCurrentRecord);
    return m_rows[m_position];
}

Field Recordset::Fields(int position) const {
    requireOpen();
    // The ordinal is checked before the row, so an out-of-range ordinal reports ItemNotFound even
    // when the cursor is past the last row.
    if (position < 0 || position >= FieldCount())
        throw AuthoringError(err::ItemNotFound, std::string(itemNotFound) + " (" + std::to_string(position) + ")");
    return Field(m_names[position], currentRow()[position]);
}

Field Recordset::Fields(std::string_view name) const {
    requireOpen();
    // Names are matched ignoring ASCII case, and the first match wins when two columns share a
    // name. The match is then read through the ordinal overload, so its checks still apply.
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (sameName(m_names[i], name))
            return Fields(static_cast<int>(i));
    }
    throw AuthoringError(err::ItemNotFound, std::string(itemNotFound) + " ('" + std::string(name) + "')");
}

} // namespace qelm::authoring
