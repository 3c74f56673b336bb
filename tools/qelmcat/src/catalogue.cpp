/*
 * Creates catalogue files, imports a CSV file into one of the five tables, exports a table as CSV
 * and adds missing indexes. Import and index changes work on a WorkingCopy: rows go into the copy
 * inside a transaction, and replaceCatalogue runs only after everything succeeded, so any failure
 * leaves the catalogue as it was. Import maps header names case-insensitively onto the table's
 * columns, lets NumberColumn judge each number column as a whole, then binds cell by cell, with a
 * leading apostrophe marking text. Export reverses this: the Planilha form uses ';', CRLF, a UTF-8
 * BOM, decimal commas and quoted text, and the other form uses ',' and '\n'.
 */
#include <qelmcat/catalogue.h>

#include <qelmcat/csv.h>
#include <qelmcat/csvdialect.h>
#include <qelmcat/csvnumber.h>
#include <qelmcat/error.h>
#include <qelmcat/schema.h>
#include <qelmcat/sqlitefile.h>
#include <qelmcat/workingcopy.h>
#include <text/lettercase.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qelm::qelmcat {

namespace {

// Returns the schema's spelling of a table name, or throws a message listing all five names in
// schema order.
std::string_view knownTable(std::string_view table) {
    if (auto name = findTableName(table))
        return *name;
    std::string list;
    for (std::string_view name : kTableNames)
        list += (list.empty() ? "" : ", ") + std::string(name);
    throw CatalogueError("unknown table " + std::string(table) + " (the tables are " + list + ")");
}

// Names are spliced into SQL text rather than bound, so they are double-quoted with inner quotes
// doubled: ab"c becomes "ab""c".
std::string quotedName(std::string_view name) {
    std::string result = "\"";
    for (char c : name)
        result += c == '"' ? std::string("\"\"") : std::string(1, c);
    return result + '"';
}

// What a path that is no regular file names, for the message refusing it.
std::string fileKind(const std::filesystem::path& path) {
    // stat follows symbolic links; ENOENT reads as "does not exist", and any other errno is
    // reported through strerror.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return errno == ENOENT ? "does not exist" : std::string("cannot be read: ") + std::strerror(errno);
    if (S_ISDIR(status.st_mode))
        return "is a folder, not a file";
    if (S_ISFIFO(status.st_mode))
        return "is a pipe (FIFO), not a file";
    if (S_ISSOCK(status.st_mode))
        return "is a socket, not a file";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return "is a device, not a file";
    return "is not a regular file";
}

std::string readFile(const std::filesystem::path& path) {
    std::error_code error;
    // Pipes, folders and devices are refused here with a message from fileKind, before any read is
    // tried.
    if (!std::filesystem::is_regular_file(path, error))
        throw CatalogueError("CSV file " + path.string() + " " + fileKind(path));
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof())
        throw CatalogueError("cannot read CSV file " + path.string());
    return text.str();
}

// Quotes a cell for an error message, cut at 40 bytes: a 50-byte cell shows its first 40 bytes
// followed by "...".
std::string shown(std::string_view cell) {
    constexpr std::size_t kLongest = 40;
    return "\"" + std::string(cell.substr(0, kLongest)) + (cell.size() > kLongest ? "...\"" : "\"");
}

// The table's columns in the order the header names them.
std::vector<Column> headerColumns(const CsvRecord& header, const std::vector<Column>& columns, std::string_view table) {
    // Each header name is matched ignoring ASCII case. An unknown name or a column named twice
    // (e.g. "Preco" and "preco") throws. The result follows the header's order, and columns the
    // header leaves out get no value in the INSERT.
    std::vector<Column> result;
    for (const std::string& name : header.cells) {
        const Column* found = nullptr;
        for (const Column& column : columns)
            if (text::equalsIgnoringAsciiCase(column.name, name))
                found = &column;
        if (!found)
            throw CatalogueError("line 1: unknown column \"" + name + "\" in table " + std::string(table));
        for (const Column& taken : result)
            if (taken.name == found->name)
                throw CatalogueError("line 1: column \"" + name + "\" is named twice");
        result.push_back(*found);
    }
    return result;
}

// The reading of each number column of the file (none for a text column).
std::vector<std::optional<NumberColumn>> numberColumns(const std::vector<Column>& columns,
                                                       const std::vector<CsvRecord>& records, char separator) {
    // For each number column, collects that column's cells from every data row (record 0 is the
    // header) and builds a NumberColumn from all of them, so a cell's reading can depend on the
    // rest of its column. Rows too short to have the cell add nothing here; expectHeaderWidth
    // refuses them later.
    std::vector<std::optional<NumberColumn>> readings;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].kind == ColumnKind::Text) {
            readings.emplace_back();
            continue;
        }
        std::vector<std::string_view> cells;
        for (std::size_t r = 1; r < records.size(); ++r)
            if (c < records[r].cells.size())
                cells.push_back(records[r].cells[c]);
        readings.emplace_back(NumberColumn(cells, separator));
    }
    return readings;
}

// Prefers NumberColumn's explanation of why the cell is ambiguous; otherwise it names what the
// column needs.
[[noreturn]] void refuseCell(const Column& column, const NumberColumn& numbers, const std::string& cell,
                             std::size_t line, const char* wanted) {
    std::string why = numbers.ambiguity(cell);
    if (why.empty())
        why = std::string("needs ") + wanted + ", not " + shown(cell);
    throw CatalogueError("line " + std::to_string(line) + ": column " + column.name + " " + why);
}

// A cell that begins with an apostrophe is text without it, in any column: what export
// writes for text a spreadsheet would take for a formula, for text in a number column
// ("a combinar", a text "45,20") and for text that begins with an apostrophe itself.
constexpr char kTextMark = '\'';

// The order of the cases matters. An apostrophe counts first, in any column, then a text column
// binds the cell as it is, then an empty cell in a number column binds NULL, then an integer or
// real parse. Examples: "'45,20" in a Real column binds the text "45,20", "" in a Real column
// binds NULL, and "" in a Text column binds empty text.
void bindCell(Statement& insert, int index, const Column& column, const std::optional<NumberColumn>& numbers,
              const std::string& cell, std::size_t line) {
    if (cell.starts_with(kTextMark)) {
        insert.bind(index, std::string_view(cell).substr(1));
        return;
    }
    if (column.kind == ColumnKind::Text) {
        insert.bind(index, std::string_view(cell));
        return;
    }
    if (cell.empty()) {
        insert.bindNull(index);
        return;
    }
    if (column.kind == ColumnKind::Integer) {
        if (auto value = numbers->whole(cell)) {
            insert.bind(index, *value);
            return;
        }
        refuseCell(column, *numbers, cell, line, "a whole number");
    }
    if (auto value = numbers->real(cell)) {
        insert.bind(index, *value);
        return;
    }
    refuseCell(column, *numbers, cell, line, "a number (such as 45.20, 45,20 or 1.234,50)");
}

// For table arquivos and columns a, b this gives INSERT INTO "arquivos" ("a", "b") VALUES (?, ?).
std::string insertStatement(std::string_view table, const std::vector<Column>& columns) {
    std::string names;
    std::string marks;
    for (const Column& column : columns) {
        names += (names.empty() ? "" : ", ") + quotedName(column.name);
        marks += marks.empty() ? "?" : ", ?";
    }
    return "INSERT INTO " + quotedName(table) + " (" + names + ") VALUES (" + marks + ")";
}

// records.front() is the header, which parseCsvWithHeader guarantees. All rows go in one
// transaction; an exception before commit destroys the Transaction, which rolls back. Returns the
// number of data rows, e.g. 3 for a header and three rows.
std::size_t insertRows(SqliteFile& db, std::string_view table, const std::vector<Column>& tableColumns,
                       const std::vector<CsvRecord>& records, char separator) {
    std::vector<Column> columns = headerColumns(records.front(), tableColumns, table);
    const std::vector<std::optional<NumberColumn>> numbers = numberColumns(columns, records, separator);
    Transaction transaction(db);
    Statement insert = db.prepare(insertStatement(table, columns));
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        // The width is checked before binding, so record.cells[c] is always in range below.
        expectHeaderWidth(record, columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            try {
                bindCell(insert, static_cast<int>(c + 1), columns[c], numbers[c], record.cells[c], record.line);
            } catch (const ValueError& error) {
                insert.reset();
                throw CatalogueError("line " + std::to_string(record.line) + ": column " + columns[c].name + " " +
                                     error.what());
            }
        }
        try {
            insert.run();
        } catch (const CatalogueError&) {
            std::string reason = db.lastError();
            insert.reset();
            throw CatalogueError("line " + std::to_string(record.line) + ": " + reason);
        }
    }
    transaction.commit();
    return records.size() - 1;
}

// The shortest text that reads back as the same number, with the form's decimal mark.
std::string numberText(double value, CsvForm form) {
    // std::to_chars gives the shortest text that reads back as the same double, e.g. 45.2 gives
    // "45.2", or "45,2" in the Planilha form; 64 bytes hold any such text.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    if (form == CsvForm::Planilha)
        std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// Whether a text value is written with the apostrophe import takes off (see bindCell).
bool needsTextMark(std::string_view text, ColumnKind kind, CsvForm form) {
    // Every text stored in a number column is marked, and so is text that already begins with an
    // apostrophe. Import strips exactly one mark, so 'x is written ''x and reads back as 'x.
    if (kind != ColumnKind::Text || text.starts_with(kTextMark))
        return true;
    // A spreadsheet opening the file would run these as formulas, or store their results.
    return form == CsvForm::Planilha && !text.empty() &&
           std::string_view("=+-@").find(text[0]) != std::string_view::npos;
}

// The text follows the value's stored type, not the column's declared kind: NULL gives an empty
// cell, integers plain digits, and reals numberText. Example in the Planilha form: the text 010101
// becomes "010101", and =SUM becomes "'=SUM".
std::string cellText(const Statement& rows, int column, ColumnKind kind, CsvForm form) {
    switch (rows.columnType(column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return std::to_string(rows.integer(column));
    case SQLITE_FLOAT:
        return numberText(rows.real(column), form);
    default: {
        std::string text = rows.text(column);
        if (needsTextMark(text, kind, form))
            text.insert(text.begin(), kTextMark);
        // A spreadsheet told to keep quoted cells as text keeps codes such as 010101 whole.
        return form == CsvForm::Planilha ? quotedCsvCell(text) : csvCell(text);
    }
    }
}

} // namespace

// O_EXCL makes the open fail if the file exists, so an existing catalogue is never overwritten.
// The empty file is then opened ReadWrite and given the schema in one transaction. On a
// CatalogueError the file created here is removed.
void createCatalogue(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            throw CatalogueError(file.string() + " already exists; create makes a new catalogue only");
        throw CatalogueError("cannot create " + file.string() + ": " + std::strerror(errno));
    }
    ::close(fd);
    try {
        SqliteFile db(file, SqliteFile::Mode::ReadWrite);
        Transaction transaction(db);
        db.execute(schemaSql());
        transaction.commit();
    } catch (const CatalogueError&) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        throw;
    }
}

// The table name and the CSV file are checked before the working copy is made. The separator is
// chosen from the header line. On any CatalogueError the WorkingCopy destructor removes the copy,
// the catalogue stays unchanged, and the message gets the CSV path as a prefix.
std::size_t importCsv(const std::filesystem::path& file, std::string_view table, const std::filesystem::path& csv) {
    std::string_view name = knownTable(table);
    std::string bytes = readFile(csv);
    std::unique_ptr<WorkingCopy> copy;
    try {
        copy = std::make_unique<WorkingCopy>(file);
    } catch (const CatalogueError& error) {
        throw CatalogueError(std::string(error.what()) + "; nothing was imported");
    }
    try {
        SqliteFile& db = copy->file();
        std::vector<Column> columns = tableColumns(db, name);
        const std::string text = csvTextAsUtf8(bytes);
        const char separator = headerSeparator(text);
        std::vector<CsvRecord> records = parseCsvWithHeader(text, separator);
        std::size_t rows = insertRows(db, name, columns, records, separator);
        copy->replaceCatalogue();
        return rows;
    } catch (const CatalogueError& error) {
        throw CatalogueError(csv.string() + ": " + error.what() + "; nothing was imported");
    }
}

// Each statement is found by its "CREATE INDEX " prefix; the name runs to the next space and the
// statement to the next ';'. Schema indexes come before search indexes. Example: "CREATE INDEX
// idx_a ON t(x);" gives the name idx_a and runs the text without the ';'. Searching again from at
// + 1 finds the next occurrence.
std::vector<std::string> createMissingIndexes(SqliteFile& db) {
    std::vector<std::string> added;
    // Each "CREATE INDEX name ON ..." statement of the schema and of the search indexes whose name the
    // file does not hold yet.
    const std::string statements = std::string(schemaSql()) + std::string(searchIndexesSql());
    const std::string_view kCreate = "CREATE INDEX ";
    for (std::size_t at = statements.find(kCreate); at != std::string::npos; at = statements.find(kCreate, at + 1)) {
        const std::size_t nameEnd = statements.find(' ', at + kCreate.size());
        const std::size_t end = statements.find(';', at);
        const std::string name = statements.substr(at + kCreate.size(), nameEnd - at - kCreate.size());
        Statement exists = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
        exists.bind(1, std::string_view(name));
        if (exists.step())
            continue;
        db.execute(statements.substr(at, end - at));
        added.push_back(name);
    }
    return added;
}

// The catalogue is replaced only when an index was added; otherwise the copy is discarded and the
// catalogue file is left untouched.
std::vector<std::string> addMissingIndexes(const std::filesystem::path& file) {
    WorkingCopy copy(file);
    std::vector<std::string> added = createMissingIndexes(copy.file());
    if (!added.empty())
        copy.replaceCatalogue();
    return added;
}

// The catalogue is opened read-only, and the columns come in table order. Header names go through
// csvCell in both forms. Rows are selected in rowid order, and the stream is checked once, after
// the last row.
void exportCsv(const std::filesystem::path& file, std::string_view table, std::ostream& out, CsvForm form) {
    std::string_view name = knownTable(table);
    SqliteFile db(file, SqliteFile::Mode::ReadOnly);
    std::vector<Column> columns = tableColumns(db, name);
    const bool planilha = form == CsvForm::Planilha;
    const char separator = planilha ? ';' : ',';
    const char* lineEnd = planilha ? "\r\n" : "\n";
    std::string header;
    std::string select;
    for (const Column& column : columns) {
        if (!header.empty())
            header += separator;
        header += csvCell(column.name);
        select += (select.empty() ? "" : ", ") + quotedName(column.name);
    }
    if (planilha)
        out << "\xEF\xBB\xBF";
    out << header << lineEnd;
    Statement rows = db.prepare("SELECT " + select + " FROM " + quotedName(name) + " ORDER BY rowid");
    std::string line;
    while (rows.step()) {
        line.clear();
        for (int c = 0; c < rows.columnCount(); ++c) {
            if (c > 0)
                line += separator;
            // The SELECT lists the columns in the same order as columns, so index c refers to the
            // same column in both.
            line += cellText(rows, c, columns[static_cast<std::size_t>(c)].kind, form);
        }
        out << line << lineEnd;
    }
    if (!out)
        throw CatalogueError("cannot write the CSV output");
}

// The public form of numberText, with the same output.
std::string csvNumber(double value, CsvForm form) {
    return numberText(value, form);
}

} // namespace qelm::qelmcat
