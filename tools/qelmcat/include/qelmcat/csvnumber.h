#pragma once

// Numbers in a CSV file as programs and spreadsheets write them: "45.20" with
// a decimal point, "45,20" with a decimal comma, "1.234,50" with points between
// thousands.
//
// Every form but one says by itself which mark is the decimal: a comma always
// is; points between groups of three digits are thousands when a comma follows
// or when there are two of them or more ("1.234.567"); any other point is a
// decimal point ("45.20", "0.125", "1.5e3"). The one form that could be either
// is a single point before three digits with no comma ("1.234", "-12.500"): it
// reads as the other cells of its column write numbers: thousands when they
// use decimal commas or thousands points, a decimal point when they use decimal
// points. When they use neither, the file's separator decides (';' as a
// spreadsheet in Portuguese writes: thousands; ',': a decimal point); when they
// use both, the cell cannot be read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::qelmcat {

// How one column of one file writes its numbers.
class NumberColumn final {
public:
    // The column's cells, and the file's cell separator.
    NumberColumn(const std::vector<std::string_view>& cells, char separator);

    // A cell as a number ("inf" and "-inf" infinite ones); nullopt when it is none, or an
    // ambiguous one this column cannot settle.
    [[nodiscard]] std::optional<double> real(std::string_view cell) const;
    // A cell as a whole number (digits, maybe with thousands points); nullopt otherwise.
    [[nodiscard]] std::optional<std::int64_t> whole(std::string_view cell) const;
    // Why the cell, ambiguous in a column that writes both decimal marks, cannot be read
    // ("writes numbers both with ..."); empty for any other cell.
    [[nodiscard]] std::string ambiguity(std::string_view cell) const;

private:
    bool m_commaEvidence = false;
    bool m_pointEvidence = false;
    char m_separator;

    [[nodiscard]] bool ambiguousAreThousands() const;
};

} // namespace qelm::qelmcat
