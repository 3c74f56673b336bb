/*
 * Connection owns at most one Backend, picked by providerFor on Connect, and forwards
 * SelectDatabase and Execute through backend(), which throws NotConnected while none is held;
 * Disconnect destroys the backend, ending its log-on.
 */
#include <authoring/authoringerror.h>
#include <authoring/connection.h>

#include "postgresbackend.h"
#include "sqlitebackend.h"

#include <filesystem>

namespace qelm::authoring {

// A "/" or an existing folder means SQLite, while "db:5432" or an empty name means PostgreSQL. The
// error_code overload makes a failed folder check count as no folder instead of throwing.
Provider providerFor(const std::string& server) {
    std::error_code error;
    if (server.find('/') != std::string::npos || (!server.empty() && std::filesystem::is_directory(server, error)))
        return Provider::SQLite;
    return Provider::PostgreSQL;
}

Connection::Connection() = default;
Connection::~Connection() = default;
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;

void Connection::Connect(const std::string& server, const std::string& user, const std::string& password) {
    // Dropping the old backend first leaves the object unconnected if the new one fails to log on.
    Disconnect();
    if (providerFor(server) == Provider::SQLite)
        m_backend = std::make_unique<SqliteBackend>(server);
    else
        m_backend = std::make_unique<PostgresBackend>(server, user, password);
}

Backend& Connection::backend() const {
    if (!m_backend)
        throw AuthoringError(err::NotConnected, "The connection to the authoring database is not open");
    return *m_backend;
}

void Connection::SelectDatabase(const std::string& name) {
    backend().selectDatabase(name);
}

Recordset Connection::Execute(const std::string& sql, const std::vector<com::Variant>& params) {
    return backend().execute(sql, params);
}

void Connection::Disconnect() {
    m_backend.reset();
}

bool Connection::IsConnected() const {
    return m_backend != nullptr;
}

std::string Connection::databaseFile() const {
    return m_backend ? m_backend->databaseFile() : std::string();
}

Provider Connection::provider() const {
    return m_backend ? m_backend->provider() : Provider::None;
}

} // namespace qelm::authoring
