#pragma once

#include "backend.h"

#include <sqlite/connection.h>

namespace qelm::authoring {

// A folder of SQLite files standing for a server: SelectDatabase opens
// "<folder>/<name>.db", which must exist. A local folder has no log-on; user
// and password are not checked.
class SqliteBackend final : public Backend {
public:
    explicit SqliteBackend(const std::string& folder);
    ~SqliteBackend() override;

    Provider provider() const override { return Provider::SQLite; }
    void selectDatabase(const std::string& name) override;
    Recordset execute(const std::string& sql, const std::vector<com::Variant>& params) override;
    std::string databaseFile() const override { return m_db ? m_file : std::string(); }

private:
    void close();

    std::string m_folder;
    std::string m_file;
    sqlite::Connection m_db;
};

} // namespace qelm::authoring
