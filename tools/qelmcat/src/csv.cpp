/*
 * Splits CSV text into records, each holding its cells and the line the record starts on. Quoted
 * cells may hold separators, doubled quotes and line breaks. Every cell must be valid UTF-8, and
 * any fault throws CatalogueError naming a line. csvCell and quotedCsvCell write cells in the
 * matching quoting.
 */
#include <qelmcat/csv.h>

#include <qelmcat/error.h>
#include <qelmcat/text.h>

namespace qelm::qelmcat {

namespace {

class CsvParser final {
public:
    // A leading UTF-8 byte order mark is skipped, so it never becomes part of the first cell.
    CsvParser(std::string_view text, char separator) : m_text(text), m_separator(separator) {
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF")
            m_pos = 3;
    }

    // Empty text gives no records. A final line break adds no empty record ("a,b\n" gives one
    // record), but a blank line before the end gives a record of one empty cell.
    std::vector<CsvRecord> records() {
        std::vector<CsvRecord> result;
        while (m_pos < m_text.size())
            result.push_back(record());
        return result;
    }

private:
    // rec.line is taken before reading, because quoted cells spanning lines advance m_line while
    // the record is read.
    CsvRecord record() {
        CsvRecord rec;
        rec.line = m_line;
        for (;;) {
            rec.cells.push_back(cell(rec.line));
            if (!isValidUtf8(rec.cells.back()))
                fail(rec.line, "a célula " + std::to_string(rec.cells.size()) + " não é texto UTF-8 válido");
            if (m_pos >= m_text.size())
                return rec;
            char c = m_text[m_pos++];
            if (c == m_separator)
                continue;
            endLine(c);
            return rec;
        }
    }

    // Consumes the rest of a line break whose first character c was just read.
    void endLine(char c) {
        // CRLF counts as one line break, and a lone CR or LF counts as one too.
        if (c == '\r' && m_pos < m_text.size() && m_text[m_pos] == '\n')
            ++m_pos;
        ++m_line;
    }

    // An unquoted cell runs to the separator, a line break or the end of the text; a quote inside
    // it is refused.
    std::string cell(std::size_t recordLine) {
        if (m_pos < m_text.size() && m_text[m_pos] == '"')
            return quotedCell(recordLine);
        std::size_t start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != m_separator && m_text[m_pos] != '\r' &&
               m_text[m_pos] != '\n') {
            if (m_text[m_pos] == '"')
                fail(m_line, "aspas dentro de uma célula que não começa com aspas");
            ++m_pos;
        }
        return std::string(m_text.substr(start, m_pos - start));
    }

    // Inside quotes, "" stands for one quote: "a""b" gives a"b. The closing quote must be followed
    // by the separator, a line break or the end of the text. Breaks inside the cell advance
    // m_line, so later records keep their true line numbers.
    std::string quotedCell(std::size_t recordLine) {
        std::string value;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size())
                fail(recordLine, "uma célula entre aspas não foi fechada");
            char c = m_text[m_pos++];
            if (c == '"') {
                if (m_pos < m_text.size() && m_text[m_pos] == '"') {
                    value += '"';
                    ++m_pos;
                    continue;
                }
                if (m_pos < m_text.size() && m_text[m_pos] != m_separator && m_text[m_pos] != '\r' &&
                    m_text[m_pos] != '\n')
                    fail(m_line, "texto depois das aspas que fecham uma célula");
                return value;
            }
            // CRLF inside a cell is counted once, at its LF.
            if (c == '\n' || (c == '\r' && (m_pos >= m_text.size() || m_text[m_pos] != '\n')))
                ++m_line;
            value += c;
        }
    }

    [[noreturn]] static void fail(std::size_t line, const std::string& what) {
        throw CatalogueError("linha " + std::to_string(line) + ": " + what);
    }

    std::string_view m_text;
    char m_separator;
    std::size_t m_pos = 0;
    std::size_t m_line = 1;
};

} // namespace

std::vector<CsvRecord> parseCsv(std::string_view text, char separator) {
    return CsvParser(text, separator).records();
}

// Callers that need a header get an error for empty text instead of an empty list.
std::vector<CsvRecord> parseCsvWithHeader(std::string_view text, char separator) {
    std::vector<CsvRecord> records = parseCsv(text, separator);
    if (records.empty())
        throw CatalogueError("linha 1: falta a linha de cabeçalho (o arquivo CSV está vazio)");
    return records;
}

void expectHeaderWidth(const CsvRecord& record, std::size_t headerCells) {
    if (record.cells.size() != headerCells)
        throw CatalogueError("linha " + std::to_string(record.line) + ": " + std::to_string(record.cells.size()) +
                             " células, e o cabeçalho tem " + std::to_string(headerCells));
}

// Quotes only cells holding a comma, a quote, CR or LF; a ';' does not trigger quoting, which is
// why the ';' form uses quotedCsvCell.
std::string csvCell(std::string_view value) {
    if (value.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(value);
    return quotedCsvCell(value);
}

// Always quotes and doubles inner quotes: a"b becomes "a""b".
std::string quotedCsvCell(std::string_view value) {
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace qelm::qelmcat
