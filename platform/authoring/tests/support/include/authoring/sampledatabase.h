#pragma once

#include <authoring/connection.h>

#include <string>
#include <vector>

namespace qelm::authoring {

// Tables of an authoring database as the converter reads and writes them, for
// tests and sample data.
//
// initpages: one row of 42 text columns, read by position: origem1..origem14
// (source paths), destino1..destino14 (target PDF paths), converter1..converter14
// (flags; "0" means the pair is converted).
// arquivos: ID (integer key, assigned), Codigo, Caminho, caminho_origem and
// PDFConvert ('0' pending, '1' converted), all text but ID.

constexpr int homePageCount = 14;

struct HomePage {
    std::string source;
    std::string target;
    std::string flag = "0";
};

struct Document {
    std::string codigo;
    std::string caminho;
    std::string caminhoOrigem;
    std::string pdfConvert = "0";
};

// An empty database `name` on the server: the file "<folder>/<name>.db" for a
// folder, CREATE DATABASE on PostgreSQL (the user needs the right to create
// databases). Names are letters, digits and "_". Dropping a missing one is no error.
void CreateDatabase(const std::string& server, const std::string& user, const std::string& password,
                    const std::string& name);
void DropDatabase(const std::string& server, const std::string& user, const std::string& password,
                  const std::string& name);

// Drops and creates initpages and arquivos, empty, in the current database.
void CreateAuthoringTables(Connection& connection);

// Replaces the row of initpages: the pairs given first (at most 14), then empty
// pairs flagged "1" up to 14.
void SetHomePages(Connection& connection, const std::vector<HomePage>& pages);

// Adds a row to arquivos and returns the ID it was given.
long AddDocument(Connection& connection, const Document& document);

// The "host:port" of the test PostgreSQL server that the test run started
// (the file "server" in the folder $QELM_TEST_PG_DIR), or the empty text.
std::string TestPostgresServer();

} // namespace qelm::authoring
