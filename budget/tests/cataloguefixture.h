/*
 * Builds SQLite catalogue files for the budget tests. Each file gets the schema with two fixed
 * groups and three subgroups, one price row per PriceRow, and an optional one-row edition table.
 * Failures use gtest assertions, so a bad statement fails the calling test.
 */
#pragma once

// Small catalogue files for the budget's tests: the price table, groups, subgroups and,
// when given, the edition table, made with SQLite directly.

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qelm::budget::test {

struct PriceRow {
    std::string code;
    std::string description;
    std::string unit;
    std::string price; // SQL literal: 12.5, NULL, '', 'a combinar'
};

struct EditionRow {
    std::string title;
    int number = 0;
    std::string reference;
};

inline void execute(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    // The SQL text is printed with SQLite's message, to show which statement failed.
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "") << sql;
}

inline void makeCatalogue(const std::filesystem::path& file, const std::vector<PriceRow>& rows,
                          const std::optional<EditionRow>& edition = std::nullopt) {
    // Removed first, so each call starts from an empty database even when a test reuses the path.
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    execute(db, "CREATE TABLE diretorios (ID INTEGER PRIMARY KEY, codigo TEXT COLLATE NOCASE, descricao TEXT);"
                "CREATE TABLE subdiretorios (ID INTEGER PRIMARY KEY, ID_DIR INTEGER, codigo TEXT COLLATE NOCASE,"
                " descricao TEXT, materiais INTEGER);"
                "CREATE TABLE tabela_precos (codigo TEXT COLLATE NOCASE, servicos TEXT, unidade TEXT, preco REAL);"
                "INSERT INTO diretorios VALUES (1, '01', 'Serviços Preliminares'), (2, '02', 'Fundações');"
                "INSERT INTO subdiretorios VALUES (1, 1, '010100', 'Canteiro', 0), (2, 1, '010200', 'Demolições', 0),"
                " (3, 2, '020100', 'Escavações', 0);");
    for (const PriceRow& row : rows) {
        sqlite3_stmt* insert = nullptr;
        // Only the price is pasted into the SQL, so it can be NULL, empty text or a word. Code,
        // description and unit are bound as parameters and need no quoting.
        ASSERT_EQ(sqlite3_prepare_v2(db, ("INSERT INTO tabela_precos VALUES (?, ?, ?, " + row.price + ")").c_str(), -1,
                                     &insert, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(insert, 1, row.code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, row.description.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, row.unit.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
    }
    // Title and reference are quoted by hand, so they must not contain an apostrophe. The
    // publication date is always the same.
    if (edition)
        execute(db, "CREATE TABLE edicao (titulo TEXT, numero INTEGER, referencia TEXT, publicacao TEXT);"
                    "INSERT INTO edicao VALUES ('" +
                        edition->title + "', " + std::to_string(edition->number) + ", '" + edition->reference +
                        "', '2026-01-15');");
    sqlite3_close(db);
}

} // namespace qelm::budget::test
