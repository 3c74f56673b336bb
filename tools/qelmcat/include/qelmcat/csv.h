#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::qelmcat {

struct CsvRecord {
    std::size_t line = 0; // the line the record starts on, from 1
    std::vector<std::string> cells;
};

// Parses CSV text as RFC 4180 writes it: cells separated by commas (or the separator given), records by CRLF or LF
// (a lone CR ends a record too), cells that hold a comma, quote or line break between
// double quotes with inner quotes doubled. A leading UTF-8 byte order mark is skipped and
// a final line break ends the last record. Throws CatalogueError "line N: ..." for a stray
// quote, an unterminated quoted cell, or a cell that is not valid UTF-8.
std::vector<CsvRecord> parseCsv(std::string_view text, char separator = ',');

// The records of CSV text whose first record is a header line naming the columns. Throws
// CatalogueError "line 1: no header line ..." for text without a record.
std::vector<CsvRecord> parseCsvWithHeader(std::string_view text, char separator = ',');

// Throws CatalogueError "line N: ..." unless the record has a cell for each of the header's columns.
void expectHeaderWidth(const CsvRecord& record, std::size_t headerCells);

// One cell as CSV: quoted only when it holds a comma, a quote or a line break.
std::string csvCell(std::string_view value);
// One cell between double quotes, whatever it holds (a spreadsheet can then keep it as text).
std::string quotedCsvCell(std::string_view value);

} // namespace qelm::qelmcat
