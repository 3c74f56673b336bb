#pragma once

#include "backend.h"

struct pg_conn;

namespace qelm::authoring {

// A PostgreSQL server named "host" or "host:port" ("[v6address]:port").
// The log-on is checked against the server's maintenance database; each
// SelectDatabase opens a new session on the named database.
class PostgresBackend final : public Backend {
public:
    PostgresBackend(const std::string& server, const std::string& user, const std::string& password);
    ~PostgresBackend() override;

    Provider provider() const override { return Provider::PostgreSQL; }
    void selectDatabase(const std::string& name) override;
    Recordset execute(const std::string& sql, const std::vector<com::Variant>& params) override;

private:
    // Opens a session on `database`; throws with the server's reason.
    pg_conn* open(const std::string& database) const;
    void close();

    std::string m_server;
    std::string m_host;
    std::string m_port;
    std::string m_user;
    std::string m_password;
    pg_conn* m_session = nullptr;
    bool m_databaseSelected = false;
};

} // namespace qelm::authoring
