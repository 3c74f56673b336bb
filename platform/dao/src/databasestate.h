#pragma once

#include "jettranslator.h"
#include "schemacache.h"
#include "statementpool.h"

#include <com/variant.h>
#include <sqlite/connection.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qelm::dao::detail {

struct RecordsetState;

// A statement taken from its pool, its values bound.
struct PreparedStatement {
    sqlite::Statement statement;
    std::shared_ptr<StatementPool> pool;
};

// An open database file: the connection, the translated statements and their
// prepared forms, and the recordsets still open on it.
struct DatabaseState final {
    std::string name;
    sqlite::Connection connection;
    bool readOnly = false;

    DatabaseState(std::string fileName, sqlite::Connection open, bool readOnlyFile);
    ~DatabaseState();

    sqlite3* db() const; // error 3420 after Close
    bool closed() const { return !connection; }
    void close();

    // Translates (once per text and value shapes), takes a prepared statement
    // and binds the caller's values.
    PreparedStatement prepare(std::string_view jet, const std::vector<com::Variant>& params);
    // Runs SQLite text of this layer's own (schema statements).
    void run(const std::string& sql);
    // After this layer changed tables: forget what was read of them.
    void schemaChanged();
    void track(const std::shared_ptr<RecordsetState>& recordset);

private:
    struct Query {
        Translation translation;
        std::shared_ptr<StatementPool> pool;
    };

    std::unordered_map<std::string, std::shared_ptr<Query>> m_queries;
    SchemaCache m_schema;
    std::vector<std::weak_ptr<RecordsetState>> m_recordsets;
};

// Opens an existing file (errors 3024, 3343, 3045, 3051) and makes new ones (3204, 3044).
std::shared_ptr<DatabaseState> openDatabase(const std::string& name, bool exclusive, bool readOnly, int lockTimeoutMs);
std::shared_ptr<DatabaseState> createDatabase(const std::string& name, int lockTimeoutMs);

} // namespace qelm::dao::detail
