#pragma once

#include <qelmcat/csvdialect.h>

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::qelmcat {

class SqliteFile;

// The catalogue file's operations. Each throws CatalogueError with a message for the user.

// A new, empty catalogue with the five tables and their indexes; an existing file is refused.
void createCatalogue(const std::filesystem::path& file);

// Appends the rows of a CSV file whose header line names some of the table's columns
// (any order, without regard to case), in the forms spreadsheets write: cells separated by
// ',' or ';' (found from the header line), UTF-8 with or without byte order mark or else
// Windows-1252, numbers with a decimal point or a decimal comma and thousands points (see
// csvnumber.h). An empty cell is Null in a number column and the empty text in a text column. All rows or none: the
// first row that does not fit stops the import with its line number. The rows go into a copy of the catalogue that
// replaces it only when all are in, so a failure (a full disk too) leaves the catalogue file as it was. Returns the
// number of rows added.
std::size_t importCsv(const std::filesystem::path& file, std::string_view table, const std::filesystem::path& csv);

// Adds the indexes of the schema and the search indexes that the catalogue
// lacks (a file made by an older qelmcat, or by hand), on a copy that replaces
// it once all are made. Returns the names of the indexes added.
std::vector<std::string> addMissingIndexes(const std::filesystem::path& file);
// The same on an open catalogue (in the caller's transaction).
std::vector<std::string> createMissingIndexes(SqliteFile& db);
// Writes the table as CSV: a header of all its columns, then every row in storage order.
// Null is an empty cell, a floating-point number the shortest text that reads back to the
// same value, so that importing the output gives the same table. The plain form separates
// cells by ',' and ends records in LF; the Planilha form begins with a byte order mark,
// separates cells by ';', writes decimal commas, puts every text cell between quotes and
// ends records in CR LF.
void exportCsv(const std::filesystem::path& file, std::string_view table, std::ostream& out,
               CsvForm form = CsvForm::Plain);
// A number cell as the export writes it in that form, for other tables written the same way.
std::string csvNumber(double value, CsvForm form);

} // namespace qelm::qelmcat
