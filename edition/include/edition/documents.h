#pragma once

// The documents of a CD folder: the rows of `arquivos` and a hash of their files' content.

#include <sqlite/connection.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qelm::edition {

struct Document {
    std::string arquivo;   // caminho + nome: the file below arvore/, the document's key
    std::string codigo;    // may be empty ("MO" documents in their group's folder)
    std::string descricao; // title
    std::string hash;      // BLAKE2b-256 of the file, in hex; empty when the file is missing or unreadable
};

// Every document row of the catalogue of a CD folder, ordered by file, each file once (a file
// named by two rows keeps the first row). Files shared by hard links are read once.
std::vector<Document> readDocuments(sqlite::Connection& db, const std::filesystem::path& cdFolder);

} // namespace qelm::edition
