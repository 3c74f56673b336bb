/*
 * Opens catalogue files and checks their layout, and wraps the SQLite wrapper's prepare, step and
 * execute so that any failure becomes an EditionError carrying the engine's text. openCatalogue
 * first makes sure the path is a regular file, then opens it and runs checkCatalogue, which reads
 * each needed table's columns through tableColumns and so through the same helpers. Savepoint uses
 * the fixed name "edicao": only release() keeps the work, and otherwise the destructor rolls back
 * to the savepoint and releases it.
 */
#include <edition/cataloguefile.h>

#include <edition/error.h>

#include <array>

namespace qelm::edition {

namespace {

struct NeededTable {
    std::string_view name;
    std::vector<std::string_view> columns;
};

// The five tables and the columns an edition is read by.
const std::array<NeededTable, 5>& neededTables() {
    // A function-local static, built on the first call and shared by every later one.
    static const std::array<NeededTable, 5> kTables = {{
        {"diretorios", {"codigo", "descricao"}},
        {"subdiretorios", {"codigo", "descricao"}},
        {"arquivos", {"codigo", "descricao", "nome", "caminho"}},
        {"tabela_precos", {"codigo", "servicos", "unidade", "preco"}},
        {"tabela_materiais", {"codigo", "material", "unidade", "preco"}},
    }};
    return kTables;
}

// Only ASCII A–Z are folded to lower case, so "Codigo" matches "codigo" while other bytes must be
// equal; names of different length never match.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

void checkCatalogue(sqlite::Connection& db, const std::filesystem::path& file) {
    const std::string what = file.string() + " não é um catálogo: ";
    sqlite::Statement probe;
    // Reading sqlite_master makes a file the engine cannot read as a database fail here, with the
    // engine's own message, before any table is examined.
    if (db.prepare("SELECT count(*) FROM sqlite_master", probe) != SQLITE_OK || probe.step() != SQLITE_ROW)
        throw EditionError(what + db.errorMessage());
    for (const NeededTable& table : neededTables()) {
        const std::vector<std::string> columns = tableColumns(db, table.name);
        // tableColumns gives nothing for a missing table, so an empty list means the table is
        // absent. Extra columns are allowed; only the needed ones must appear, matched by
        // sameName.
        if (columns.empty())
            throw EditionError(what + "falta a tabela " + std::string(table.name));
        for (std::string_view needed : table.columns) {
            bool found = false;
            for (const std::string& column : columns)
                found = found || sameName(column, needed);
            if (!found)
                throw EditionError(what + "a tabela " + std::string(table.name) + " não tem a coluna " +
                                   std::string(needed));
        }
    }
}

} // namespace

sqlite::Connection openCatalogue(const std::filesystem::path& file, bool writable) {
    std::error_code error;
    // The error_code overloads make a path that cannot be examined count as missing instead of
    // throwing filesystem_error.
    if (!std::filesystem::exists(file, error))
        throw EditionError(file.string() + " não existe");
    if (!std::filesystem::is_regular_file(file, error))
        throw EditionError(file.string() + " não é um arquivo de catálogo");
    sqlite::Connection db;
    if (db.open(file, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) != SQLITE_OK)
        throw EditionError("não foi possível abrir " + file.string() + ": " + db.errorMessage());
    db.setBusyTimeout(5000);
    // Checked after opening, so a file that opens but is not a catalogue still throws and the
    // connection is dropped.
    checkCatalogue(db, file);
    return db;
}

std::vector<std::string> tableColumns(sqlite::Connection& db, std::string_view table) {
    sqlite::Statement statement = prepare(db, "SELECT name FROM pragma_table_info(?)");
    statement.bindText(1, table);
    std::vector<std::string> columns;
    while (step(db, statement))
        columns.push_back(statement.columnText(0));
    return columns;
}

bool hasTable(sqlite::Connection& db, std::string_view table) {
    // Views count too, and the name matches without regard to ASCII case.
    sqlite::Statement statement =
        prepare(db, "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE");
    statement.bindText(1, table);
    return step(db, statement);
}

long long rowCount(sqlite::Connection& db, std::string_view table) {
    if (!hasTable(db, table))
        return 0;
    // Quotes the name as an identifier, doubling each inner quote: my"t becomes "my""t" once the
    // closing quote is appended below. The count only runs after hasTable found the table.
    std::string quoted = "\"";
    for (char c : table)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    sqlite::Statement statement = prepare(db, "SELECT count(*) FROM " + quoted + "\"");
    // step throws on failure, and count(*) always yields one row, so column 0 is read without
    // testing the result.
    step(db, statement);
    return statement.columnInt64(0);
}

void execute(sqlite::Connection& db, std::string_view sql) {
    if (db.execute(sql) != SQLITE_OK)
        throw EditionError(db.errorText());
}

sqlite::Statement prepare(sqlite::Connection& db, std::string_view sql) {
    sqlite::Statement statement;
    if (db.prepare(sql, statement) != SQLITE_OK)
        throw EditionError(db.errorText());
    return statement;
}

// Only SQLITE_ROW and SQLITE_DONE are success; every other code throws with the connection's error
// text.
bool step(sqlite::Connection& db, sqlite::Statement& statement) {
    const int result = statement.step();
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    throw EditionError(db.errorText());
}

Savepoint::Savepoint(sqlite::Connection& db) : m_db(db) {
    execute(m_db, "SAVEPOINT edicao");
}

Savepoint::~Savepoint() {
    // Reached without release(): the results are not checked, so the destructor never throws, even
    // while another exception unwinds.
    if (m_open) {
        m_db.execute("ROLLBACK TO edicao");
        m_db.execute("RELEASE edicao");
    }
}

void Savepoint::release() {
    // If RELEASE throws, m_open stays true and the destructor later rolls back.
    execute(m_db, "RELEASE edicao");
    m_open = false;
}

} // namespace qelm::edition
