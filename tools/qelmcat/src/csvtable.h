#pragma once

#include <qelmcat/csv.h>

#include <string>
#include <string_view>
#include <vector>

namespace qelm::qelmcat {

// CSV text read as `qelmcat import` reads it (a header line naming the columns in any order,
// without regard to case, then rows of as many cells), with its cells looked up by column name.
class CsvTable final {
public:
    // The header must name exactly the given columns. Throws CatalogueError "line N: ...".
    CsvTable(std::string_view text, std::vector<std::string_view> columns);

    [[nodiscard]] const std::vector<CsvRecord>& rows() const { return m_rows; }
    // The row's cell in the column, which must be one of those given to the constructor.
    [[nodiscard]] const std::string& cell(const CsvRecord& row, std::string_view column) const;

private:
    std::vector<std::string_view> m_columns;
    std::vector<std::size_t> m_cellIndex; // per column: its cell in a row
    std::vector<CsvRecord> m_rows;
};

} // namespace qelm::qelmcat
