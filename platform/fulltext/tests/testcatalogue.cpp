/*
 * Builds and reads the SQLite catalogue files the full-text tests search. createCatalogue writes
 * the group, subgroup and document tables, and writeIndex then adds an index of the documents'
 * pages through IndexWriter. queryRows reads the file back so a test can check what the other
 * calls left in it. Every failure throws std::runtime_error with the connection's error text, so a
 * broken fixture stops the test instead of showing up as wrong search counts.
 */
#include "testcatalogue.h"

#include <fulltext/indexwriter.h>
#include <sqlite/connection.h>

#include <stdexcept>

namespace qelm::fulltext::test {

namespace {

// Opens read-write and creates the file if it is missing, so createCatalogue can start from an
// empty temporary path.
sqlite::Connection open(const std::filesystem::path& file) {
    sqlite::Connection db;
    if (db.open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK)
        throw std::runtime_error(db.errorText());
    return db;
}

void run(sqlite::Connection& db, const std::string& sql) {
    if (db.execute(sql) != SQLITE_OK)
        throw std::runtime_error(db.errorText());
}

} // namespace

void createCatalogue(const std::filesystem::path& file, const std::vector<TestDocument>& documents) {
    sqlite::Connection db = open(file);
    // The tables are created and BEGIN is issued in one execute call. The document rows inserted
    // below then share that transaction, which the COMMIT at the end closes.
    run(db, "CREATE TABLE diretorios (ID INTEGER PRIMARY KEY, codigo TEXT, descricao TEXT);"
            "CREATE TABLE subdiretorios (ID INTEGER PRIMARY KEY, ID_DIR INTEGER, codigo TEXT, descricao TEXT,"
            " materiais INTEGER);"
            "CREATE TABLE arquivos (ID INTEGER PRIMARY KEY, ID_SUB INTEGER, codigo TEXT, descricao TEXT,"
            " nome TEXT, caminho TEXT, tipo TEXT);"
            "BEGIN;"
            "INSERT INTO diretorios VALUES (1, '01', 'Serviços Preliminares');"
            "INSERT INTO subdiretorios VALUES (10, 1, '010100', 'Instalação do Canteiro', 0);");
    sqlite::Statement insert;
    // Every document goes into subgroup 10 with type 'ET', matching the fields the search tests
    // expect.
    if (db.prepare("INSERT INTO arquivos VALUES (?, 10, ?, ?, ?, ?, 'ET')", insert) != SQLITE_OK)
        throw std::runtime_error(db.errorText());
    for (const TestDocument& doc : documents) {
        insert.bindInt64(1, doc.id);
        // The code is "ET0101" followed by the id: id 1 gives "ET01011" and id 12 gives
        // "ET010112".
        insert.bindText(2, "ET0101" + std::to_string(doc.id));
        insert.bindText(3, doc.title);
        insert.bindText(4, doc.nome.empty() ? "doc" + std::to_string(doc.id) + ".pdf" : doc.nome);
        insert.bindText(5, doc.caminho);
        if (insert.step() != SQLITE_DONE)
            throw std::runtime_error(db.errorText());
        // Resets the statement so the next document can bind its values and step it again.
        insert.reset();
    }
    run(db, "COMMIT");
}

// IndexWriter::addDocument returning false is treated as a document too long for the file, and
// stops the test. commit runs only after every document has been added.
void writeIndex(const std::filesystem::path& file, const std::vector<TestDocument>& documents) {
    IndexWriter writer(file);
    for (const TestDocument& doc : documents)
        if (!writer.addDocument(doc.id, doc.title, doc.pages))
            throw std::runtime_error("a test document is longer than the file takes");
    writer.commit();
}

// Columns are joined with "|", so a row of id and code reads "1|ET01011". Reading stops at the
// first step that does not return SQLITE_ROW.
std::vector<std::string> queryRows(const std::filesystem::path& file, const std::string& sql) {
    sqlite::Connection db = open(file);
    sqlite::Statement statement;
    if (db.prepare(sql, statement) != SQLITE_OK)
        throw std::runtime_error(db.errorText());
    std::vector<std::string> rows;
    while (statement.step() == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < statement.columnCount(); ++c)
            row += (c ? "|" : "") + statement.columnText(c);
        rows.push_back(row);
    }
    return rows;
}

} // namespace qelm::fulltext::test
