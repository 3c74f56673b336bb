#pragma once

// Small catalogue files made fresh for each test: the five tables as qelmcat makes them, and
// rows written as SQL.

#include <edition/cataloguefile.h>

#include <testsupport/tempdir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qelm::edition::test {

inline constexpr const char* kFiveTables = R"(
CREATE TABLE diretorios (ID INTEGER PRIMARY KEY, codigo TEXT COLLATE NOCASE, descricao TEXT COLLATE NOCASE);
CREATE TABLE subdiretorios (ID INTEGER PRIMARY KEY, ID_DIR INTEGER, codigo TEXT COLLATE NOCASE,
    descricao TEXT COLLATE NOCASE, materiais INTEGER);
CREATE TABLE arquivos (ID INTEGER PRIMARY KEY, ID_SUB INTEGER, codigo TEXT COLLATE NOCASE,
    descricao TEXT COLLATE NOCASE, nome TEXT COLLATE NOCASE, caminho TEXT COLLATE NOCASE, tipo TEXT COLLATE NOCASE);
CREATE TABLE tabela_precos (codigo TEXT COLLATE NOCASE, servicos TEXT COLLATE NOCASE, unidade TEXT COLLATE NOCASE,
    preco REAL);
CREATE TABLE tabela_materiais (codigo TEXT COLLATE NOCASE, material TEXT COLLATE NOCASE,
    unidade TEXT COLLATE NOCASE, preco REAL);
)";

// Makes file with the five tables, then runs sql on it.
inline void makeCatalogue(const std::filesystem::path& file, const std::string& sql = "",
                          const std::string& tables = kFiveTables) {
    std::filesystem::create_directories(file.parent_path());
    sqlite::Connection db;
    ASSERT_EQ(db.open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), SQLITE_OK);
    ASSERT_EQ(db.execute(tables + sql), SQLITE_OK) << db.errorMessage();
}

// The SQL that gives a catalogue its identity.
inline std::string identitySql(int numero, const std::string& referencia) {
    return "CREATE TABLE edicao (titulo TEXT, numero INTEGER, referencia TEXT, publicacao TEXT);"
           "INSERT INTO edicao VALUES ('Catálogo', " +
           std::to_string(numero) + ", '" + referencia + "', '" + referencia + "-05');";
}

} // namespace qelm::edition::test
