/*
 * Saves a comparison's change list into a catalogue as the tables mudancas and edicao_anterior,
 * and reads it back as StoredChanges. storeChanges drops both tables, recreates them from kSchema
 * under one savepoint, and inserts each change through a single prepared statement that
 * insertChange rebinds every time; changeOf reverses that mapping when reading. Kinds and tables
 * are stored by name and turned back through the name lookups; optional texts and the percentage
 * are stored as Null when absent, and prices keep their own type. The column order of the insert
 * and the select must match the bind and column indices the helpers use.
 */
#include <edition/storedchanges.h>

#include <edition/cataloguefile.h>
#include <edition/error.h>

namespace qelm::edition {

namespace {

// With REAL affinity, SQLite keeps non-numeric text such as "a combinar" or "45,20" as text, but
// converts numeric-looking text such as "12.5" to a real. codigo is NOCASE and indexed, so lookups
// by code ignore letter case as the catalogue does.
constexpr std::string_view kSchema = R"(CREATE TABLE mudancas (
    tipo TEXT,
    tabela TEXT,
    codigo TEXT COLLATE NOCASE,
    descricao_antiga TEXT,
    descricao_nova TEXT,
    unidade_antiga TEXT,
    unidade_nova TEXT,
    preco_antigo REAL,
    preco_novo REAL,
    variacao REAL,
    arquivo TEXT
);
CREATE INDEX mudancas_codigo ON mudancas (codigo);
CREATE TABLE edicao_anterior (
    titulo TEXT,
    numero INTEGER,
    referencia TEXT,
    publicacao TEXT
);
)";

void bindText(sqlite::Statement& statement, int index, const std::optional<std::string>& text) {
    // nullopt is stored as Null while an empty string stays empty text, so textOf can tell the two
    // apart when reading back.
    if (text)
        statement.bindText(index, *text);
    else
        statement.bindNull(index);
}

void bindPrice(sqlite::Statement& statement, int index, const Price& price) {
    switch (price.kind) {
    case Price::Kind::Null:
        statement.bindNull(index);
        break;
    case Price::Kind::Number:
        statement.bindDouble(index, price.number);
        break;
    case Price::Kind::Text:
        statement.bindText(index, price.text);
        break;
    }
}

std::optional<std::string> textOf(const sqlite::Statement& row, int column) {
    if (row.isNull(column))
        return std::nullopt;
    return row.columnText(column);
}

void insertChange(sqlite::Statement& insert, sqlite::Connection& db, const Change& change) {
    // Indices 1 to 11 follow the column order of the insert prepared in storeChanges.
    insert.bindText(1, changeKindName(change.kind));
    insert.bindText(2, subjectName(change.subject));
    insert.bindText(3, change.codigo);
    bindText(insert, 4, change.descricaoAntiga);
    bindText(insert, 5, change.descricaoNova);
    bindText(insert, 6, change.unidadeAntiga);
    bindText(insert, 7, change.unidadeNova);
    bindPrice(insert, 8, change.precoAntigo);
    bindPrice(insert, 9, change.precoNovo);
    if (change.variacao)
        insert.bindDouble(10, *change.variacao);
    else
        insert.bindNull(10);
    // An empty file path is stored as Null.
    if (change.arquivo.empty())
        insert.bindNull(11);
    else
        insert.bindText(11, change.arquivo);
    step(db, insert);
    // Resetting after each step lets the same statement be rebound and run for the next change.
    insert.reset();
}

Change changeOf(const sqlite::Statement& row, sqlite::Connection& db) {
    const std::optional<ChangeKind> kind = changeKindFromName(row.columnText(0));
    const std::optional<Subject> subject = subjectFromName(row.columnText(1));
    // Unknown kind or table names stop the read with the file's name and both texts, instead of
    // producing a guessed change.
    if (!kind || !subject)
        throw EditionError("a tabela mudancas de " + db.file().string() + " tem uma mudança desconhecida: \"" +
                           row.columnText(0) + "\" em \"" + row.columnText(1) + "\"");
    Change change = makeChange(*kind, *subject, row.columnText(2));
    change.descricaoAntiga = textOf(row, 3);
    change.descricaoNova = textOf(row, 4);
    change.unidadeAntiga = textOf(row, 5);
    change.unidadeNova = textOf(row, 6);
    change.precoAntigo = priceOfColumn(row, 7);
    change.precoNovo = priceOfColumn(row, 8);
    // The percentage is set only when the column holds a value, so a Null stays an empty optional.
    if (!row.isNull(9))
        change.variacao = row.columnDouble(9);
    change.arquivo = row.columnText(10);
    return change;
}

} // namespace

std::string_view storedChangesSchema() {
    return kSchema;
}

void storeChanges(sqlite::Connection& db, const Differences& differences) {
    Savepoint savepoint(db);
    // Both tables are dropped first, so a second store replaces earlier rows instead of appending
    // to them.
    execute(db, "DROP TABLE IF EXISTS mudancas; DROP TABLE IF EXISTS edicao_anterior");
    execute(db, kSchema);
    sqlite::Statement insert =
        prepare(db, "INSERT INTO mudancas (tipo, tabela, codigo, descricao_antiga, descricao_nova, unidade_antiga, "
                    "unidade_nova, preco_antigo, preco_novo, variacao, arquivo) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const Change& change : differences.changes)
        insertChange(insert, db, change);
    // edicao_anterior gets a row only when the old side had an identity; otherwise it is created
    // empty.
    if (const std::optional<Identity>& previous = differences.antiga) {
        sqlite::Statement identity =
            prepare(db, "INSERT INTO edicao_anterior (titulo, numero, referencia, publicacao) VALUES (?, ?, ?, ?)");
        identity.bindText(1, previous->titulo);
        identity.bindInt64(2, previous->numero);
        identity.bindText(3, previous->referencia);
        identity.bindText(4, previous->publicacao);
        step(db, identity);
    }
    savepoint.release();
}

std::optional<StoredChanges> readStoredChanges(sqlite::Connection& db) {
    // No mudancas table means nothing was stored, which is not an error.
    if (!hasTable(db, "mudancas"))
        return std::nullopt;
    StoredChanges stored;
    sqlite::Statement rows;
    // A prepare failure means the table exists without the expected columns.
    if (db.prepare("SELECT tipo, tabela, codigo, descricao_antiga, descricao_nova, unidade_antiga, unidade_nova, "
                   "preco_antigo, preco_novo, variacao, arquivo FROM mudancas ORDER BY rowid",
                   rows) != SQLITE_OK)
        throw EditionError("a tabela mudancas de " + db.file().string() +
                           " não é a de uma edição: " + db.errorMessage());
    while (step(db, rows))
        stored.changes.push_back(changeOf(rows, db));
    // edicao_anterior is optional, and only its first stored row is read.
    if (hasTable(db, "edicao_anterior")) {
        sqlite::Statement row =
            prepare(db, "SELECT titulo, numero, referencia, publicacao FROM edicao_anterior ORDER BY rowid LIMIT 1");
        if (step(db, row))
            stored.anterior = Identity{row.columnText(0), row.columnInt64(1), row.columnText(2), row.columnText(3)};
    }
    return stored;
}

} // namespace qelm::edition
