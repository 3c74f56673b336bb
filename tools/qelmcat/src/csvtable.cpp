/*
 * Reads CSV text with a header into rows whose cells are found by the names of requested columns.
 * The constructor maps each requested column to its header position, ignoring case, and stores
 * that in m_cellIndex. It checks that the header holds no other column and that every row has the
 * header's width; cell then uses the mapping.
 */
#include "csvtable.h"

#include <qelmcat/error.h>
#include <qelmcat/schema.h>
#include <text/lettercase.h>

#include <algorithm>

namespace qelm::qelmcat {

// m_columns keeps string_views, so the strings the caller passes must outlive the table.
CsvTable::CsvTable(std::string_view text, std::vector<std::string_view> columns) : m_columns(std::move(columns)) {
    std::vector<CsvRecord> records = parseCsvWithHeader(text);
    const std::vector<std::string>& header = records.front().cells;
    for (std::string_view column : m_columns) {
        auto found = std::find_if(header.begin(), header.end(),
                                  [&](const std::string& name) { return text::equalsIgnoringAsciiCase(name, column); });
        if (found == header.end())
            throw CatalogueError("linha 1: falta a coluna \"" + std::string(column) + "\"");
        m_cellIndex.push_back(static_cast<std::size_t>(found - header.begin()));
    }
    // Runs after the lookup, so a missing column is reported by name before any count mismatch.
    if (header.size() != m_columns.size())
        throw CatalogueError("linha 1: " + std::to_string(header.size()) + " colunas onde se esperam " +
                             std::to_string(m_columns.size()) + " (uma coluna desconhecida ou repetida)");
    for (std::size_t r = 1; r < records.size(); ++r) {
        expectHeaderWidth(records[r], header.size());
        m_rows.push_back(std::move(records[r]));
    }
}

const std::string& CsvTable::cell(const CsvRecord& row, std::string_view column) const {
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c] == column)
            return row.cells[m_cellIndex[c]];
    throw CatalogueError("a coluna \"" + std::string(column) + "\" não foi pedida");
}

} // namespace qelm::qelmcat
