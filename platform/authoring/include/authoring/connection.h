#pragma once

#include <authoring/recordset.h>
#include <com/variant.h>

#include <memory>
#include <string>
#include <vector>

namespace qelm::authoring {

class Backend;

// What answers for a server name: a PostgreSQL server ("host" or "host:port")
// or a folder of SQLite files (a name with a "/", or an existing folder), each
// database being the file "<folder>/<name>.db".
enum class Provider { None, PostgreSQL, SQLite };

Provider providerFor(const std::string& server);

// The connection to the authoring database, in the shape of the component the
// converter logs on with: Connect, SelectDatabase, Execute, Disconnect.
// Statements are written with "?" where a value goes; the values are bound.
class Connection final {
public:
    Connection();
    ~Connection();
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;

    void Connect(const std::string& server, const std::string& user, const std::string& password);
    void SelectDatabase(const std::string& name);
    Recordset Execute(const std::string& sql, const std::vector<com::Variant>& params = {});
    void Disconnect();

    bool IsConnected() const;
    Provider provider() const;
    // SQLite: the file of the selected database; empty otherwise.
    std::string databaseFile() const;

private:
    Backend& backend() const;

    std::unique_ptr<Backend> m_backend;
};

} // namespace qelm::authoring
