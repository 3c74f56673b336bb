#pragma once

// A budget handed on: a spreadsheet with live formulas, or the CSV form a
// spreadsheet in Portuguese opens.

#include <budget/budget.h>

#include <filesystem>
#include <iosfwd>
#include <string>

namespace qelm::budget {

struct XlsxOptions {
    // Each formula cell also carries the value the program computed, for readers that do not
    // recalculate; tests leave them out to see the spreadsheet's own results.
    bool cachedResults = true;
};

// Sheet "Orçamento": items by group and subgroup, each total =ROUND(quantity × price; 2),
// subtotals and the direct cost as SUBTOTAL(9; ...), the BDI =ROUND(direct × rate; 2) and
// the total; sheet "Curva ABC": the items by share with their class. Texts are always
// text cells (a description "=HYPERLINK(...)" stays text). Throws BudgetError on failure.
void writeXlsx(const Budget& budget, const std::filesystem::path& file, const XlsxOptions& options = {});
// The same spreadsheet as bytes, for a server that sends it and writes nothing on its disk (the
// workbook is assembled in a memory file and in /dev/shm).
std::string xlsxBytes(const Budget& budget, const XlsxOptions& options = {});

// The items and totals as CSV for a spreadsheet in Portuguese: UTF-8 with a byte order mark,
// ';' between cells, decimal commas without thousands points, texts between double quotes,
// CR LF after each record. A text that a spreadsheet would take for a formula (beginning
// with =, +, -, @, a tab or CR) is written after an apostrophe.
void writeCsv(const Budget& budget, std::ostream& out);

} // namespace qelm::budget
