/*
 * Shared setup for the DAO statement tests. TempFolder gives each test a private folder and points
 * QELM_ROOT into it. fastDatabase creates an empty database file there, and createCatalogue adds
 * the catalogue tables and their indexes. column reads one field of every row back as text for
 * comparison. The usual order is TempFolder, fastDatabase, createCatalogue, and then column for
 * each statement checked.
 */
#pragma once

#include <dao/dbengine.h>
#include <testsupport/scopedenv.h>
#include <testsupport/tempdir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qelm::dao::test {

// A fresh folder per test, removed afterwards; QELM_ROOT points into it.
class TempFolder {
public:
    // Joins the name onto the temporary folder's path; the file itself is not created here.
    std::string file(const std::string& name) const { return (m_folder.path() / name).string(); }

private:
    // Declared before m_root, so it exists and has its path by the time m_root is initialised from
    // it.
    qelm::testing::TempDir m_folder;
    // Initialised from m_folder's path, so it must stay declared after m_folder.
    qelm::testing::ScopedEnv m_root{"QELM_ROOT", m_folder.path().string()};
};

// Test files need no syncing to disk.
inline Database fastDatabase(DBEngine& engine, const std::string& file) {
    Database db = engine.CreateDatabase(file, dbLangGeneral, dbVersion30);
    db.Execute("PRAGMA synchronous = OFF");
    return db;
}

// The catalogue's five tables as the catalogue files declare them.
inline void createCatalogue(Database& db) {
    // Every text column is COLLATE NOCASE, so equality, <>, ORDER BY and LIKE compare without
    // regard to case, as the statement tests expect ('et' equals 'ET'). The codigo indexes take
    // that same collation, which the prefix-pattern plan checks rely on.
    const char* statements[] = {
        "CREATE TABLE diretorios (ID INTEGER PRIMARY KEY, codigo TEXT COLLATE NOCASE, descricao TEXT COLLATE NOCASE)",
        "CREATE TABLE subdiretorios (ID INTEGER PRIMARY KEY, ID_DIR INTEGER, codigo TEXT COLLATE NOCASE, "
        "descricao TEXT COLLATE NOCASE, materiais INTEGER)",
        "CREATE TABLE arquivos (ID INTEGER PRIMARY KEY, ID_SUB INTEGER, codigo TEXT COLLATE NOCASE, "
        "descricao TEXT COLLATE NOCASE, nome TEXT COLLATE NOCASE, caminho TEXT COLLATE NOCASE, tipo TEXT COLLATE "
        "NOCASE)",
        "CREATE TABLE tabela_precos (codigo TEXT COLLATE NOCASE, servicos TEXT COLLATE NOCASE, "
        "unidade TEXT COLLATE NOCASE, preco REAL)",
        "CREATE TABLE tabela_materiais (codigo TEXT COLLATE NOCASE, material TEXT COLLATE NOCASE, "
        "unidade TEXT COLLATE NOCASE, preco REAL)",
        "CREATE INDEX diretorios_codigo ON diretorios (codigo)",
        "CREATE INDEX subdiretorios_codigo ON subdiretorios (codigo)",
        "CREATE INDEX subdiretorios_id_dir ON subdiretorios (ID_DIR)",
        "CREATE INDEX arquivos_id_sub ON arquivos (ID_SUB)",
        "CREATE INDEX tabela_precos_codigo ON tabela_precos (codigo)",
        "CREATE INDEX tabela_materiais_codigo ON tabela_materiais (codigo)",
    };
    // Runs in array order, so each table exists before its index is created.
    for (const char* sql : statements)
        db.Execute(sql);
}

// The values of one column over all rows, read as the viewer reads them.
inline std::vector<std::string> column(Recordset rs, const std::string& name) {
    std::vector<std::string> values;
    // RecordCount counts only rows reached so far, so it is above zero whenever at least one row
    // exists; on an empty result this skips MoveFirst and returns an empty vector.
    if (rs.RecordCount() > 0) {
        // Rewinds first, because the recordset may already have been moved by the caller.
        rs.MoveFirst();
        while (!rs.Eof()) {
            com::Variant value = rs.Fields(name).Value();
            // A Null field becomes the text "<null>", so that a Null stays distinguishable from an
            // empty string ("" stays "").
            values.push_back(value.isNull() ? "<null>" : value.toString());
            rs.MoveNext();
        }
    }
    // Closed before returning, because rs is a by-value copy that the caller no longer needs.
    rs.Close();
    return values;
}

using Texts = std::vector<std::string>;

} // namespace qelm::dao::test
