#pragma once

// Opening a catalogue file and reading its layout.

#include <sqlite/connection.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::edition {

// Opens a catalogue read-only, or read-write, and checks that it is one: an SQLite file with
// the five tables and the columns the editions are compared by. Throws EditionError
// "<file> não é um catálogo: ...".
sqlite::Connection openCatalogue(const std::filesystem::path& file, bool writable = false);

// The names of a table's columns, in order; empty when there is no such table.
std::vector<std::string> tableColumns(sqlite::Connection& db, std::string_view table);
bool hasTable(sqlite::Connection& db, std::string_view table);
// Rows of a table (0 for a missing table).
long long rowCount(sqlite::Connection& db, std::string_view table);

// Runs a statement without parameters; throws EditionError with the engine's reason.
void execute(sqlite::Connection& db, std::string_view sql);
// Prepares a statement; throws EditionError with the engine's reason.
sqlite::Statement prepare(sqlite::Connection& db, std::string_view sql);
// Steps a statement: true for a row, false when done; throws EditionError on failure.
bool step(sqlite::Connection& db, sqlite::Statement& statement);

// A savepoint released by release(), rolled back when it goes before.
class Savepoint final {
public:
    explicit Savepoint(sqlite::Connection& db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();

private:
    sqlite::Connection& m_db;
    bool m_open = true;
};

} // namespace qelm::edition
