#pragma once

#include <com/variant.h>

#include <map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qelm::bench {

// One statement as the viewer ran it: the engine's dialect and its values.
struct RecordedQuery {
    std::string sql;
    std::vector<com::Variant> params;
};

// Runs recorded statements with SQLite alone: each rewritten once in SQLite's
// own dialect ("%" for "*", LIKE patterns written into the statement so that
// SQLite can use its index), prepared once, then stepped to the end with every
// column taken out, as the viewer reads them.
class SqliteReplay final {
public:
    explicit SqliteReplay(const std::string& file);
    ~SqliteReplay();
    SqliteReplay(const SqliteReplay&) = delete;
    SqliteReplay& operator=(const SqliteReplay&) = delete;

    // Rewrites and prepares the statements once; returns the script's index for run().
    std::size_t prepare(const std::vector<RecordedQuery>& queries);
    // Runs a prepared script; returns the number of rows read.
    long run(std::size_t script);

private:
    struct Step {
        sqlite3_stmt* statement = nullptr;
        std::vector<com::Variant> params; // the values left as "?"
    };

    sqlite3* m_db = nullptr;
    std::map<std::string, sqlite3_stmt*> m_statements;
    std::vector<std::vector<Step>> m_scripts;
};

} // namespace qelm::bench
