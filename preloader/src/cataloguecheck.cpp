/*
 * Decides whether a file can stand in for the viewer's catalogue. catalogueFault first checks the
 * file itself with lstat, then opens it read-only as an SQLite database and looks for each table
 * the viewer reads. It returns empty text when the file passes, otherwise a reason in Portuguese.
 */
#include <preloader/cataloguecheck.h>

#include <sqlite/connection.h>
#include <text/lettercase.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace qelm::preloader {

namespace {

// The tables the viewer reads.
constexpr const char* kTables[] = {"diretorios", "subdiretorios", "arquivos", "tabela_precos", "tabela_materiais"};

// The names of the database's tables in lower case; false when the file is
// not a database the engine can read.
bool tableNames(const std::string& file, std::vector<std::string>& names) {
    sqlite::Connection db;
    sqlite::Statement statement;
    if (db.open(file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW) != SQLITE_OK ||
        db.prepare("SELECT name FROM sqlite_master WHERE type = 'table'", statement) != SQLITE_OK)
        return false;
    int status = SQLITE_ROW;
    // A step that ends in an error rather than SQLITE_DONE makes the whole read fail, so a partly
    // readable file is not taken for a catalogue.
    while ((status = statement.step()) == SQLITE_ROW)
        names.push_back(text::asciiLowerCase(statement.columnText(0)));
    return status == SQLITE_DONE;
}

} // namespace

std::string catalogueFault(const std::string& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0)
        return std::string("não pode ser lido (") + std::strerror(errno) + ")";
    if (S_ISLNK(status.st_mode))
        return "é um link simbólico, não um arquivo";
    if (!S_ISREG(status.st_mode))
        return "não é um arquivo comum";
    if (status.st_size == 0)
        return "está vazio";
    std::vector<std::string> names;
    if (!tableNames(file, names))
        return "não é um banco de dados de catálogo";
    // Names were lowered, so a table stored as ARQUIVOS still matches arquivos; only the first
    // missing table is reported.
    for (const char* table : kTables) {
        if (std::find(names.begin(), names.end(), table) == names.end())
            return std::string("não tem a tabela ") + table;
    }
    return {};
}

} // namespace qelm::preloader
