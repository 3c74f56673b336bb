#include <preloader/cataloguecheck.h>

#include <text/lettercase.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace qelm::preloader {

namespace {

// The tables the viewer reads.
constexpr const char* kTables[] = {"diretorios", "subdiretorios", "arquivos", "tabela_precos", "tabela_materiais"};

class Connection final {
public:
    explicit Connection(const std::string& file) {
        m_status = sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool open() const { return m_status == SQLITE_OK; }
    sqlite3* get() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    int m_status = SQLITE_ERROR;
};

// The names of the database's tables in lower case; false when the file is
// not a database the engine can read.
bool tableNames(const std::string& file, std::vector<std::string>& names) {
    Connection db(file);
    sqlite3_stmt* statement = nullptr;
    if (!db.open() || sqlite3_prepare_v2(db.get(), "SELECT name FROM sqlite_master WHERE type = 'table'", -1,
                                         &statement, nullptr) != SQLITE_OK)
        return false;
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        names.push_back(text::asciiLowerCase(name ? name : ""));
    }
    sqlite3_finalize(statement);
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
    for (const char* table : kTables) {
        if (std::find(names.begin(), names.end(), table) == names.end())
            return std::string("não tem a tabela ") + table;
    }
    return {};
}

} // namespace qelm::preloader
