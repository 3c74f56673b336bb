#pragma once

// The forms of CSV that spreadsheets write: the text's encoding and the cell
// separator of a file, and the two forms `qelmcat export` writes.

#include <string>
#include <string_view>

namespace qelm::qelmcat {

// The CSV file's bytes as UTF-8 text, without a leading byte order mark. A
// file that is UTF-8 is taken as it is; one that is not is read as Windows-1252
// (what a spreadsheet in Portuguese saves). Throws CatalogueError "line N: ..."
// for a file with a UTF-8 byte order mark that is not UTF-8, for a file that mixes
// UTF-8 characters with bytes that are not UTF-8, and for a byte that Windows-1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
std::string csvTextAsUtf8(std::string_view bytes);

// The cell separator of CSV text, from its header line: ';' when the line holds
// semicolons, ',' otherwise (commas, or a single column). Throws CatalogueError
// "line 1: ..." for a header line that holds both.
char headerSeparator(std::string_view text);

// The two forms of an export.
enum class CsvForm {
    Plain,    // RFC 4180: ',' between cells, decimal point, UTF-8 without byte order mark, LF
    Planilha, // what a spreadsheet in Portuguese opens: ';', decimal comma, UTF-8 with byte order mark, CR LF
};

} // namespace qelm::qelmcat
