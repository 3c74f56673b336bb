/*
 * Replays a viewer's recorded statements on a read-only SQLite connection. rewrite turns each
 * statement into SQLite text: a "*" inside a quoted literal becomes "%", and the value of a "?"
 * that follows LIKE is written in as a quoted pattern, while every other "?" keeps its value for
 * binding. prepare keeps one prepared statement per distinct rewritten text in m_statements and
 * stores each script as a list of steps. run resets, binds and steps each step. Statements are
 * finalized only by the destructor, so every prepared script stays usable until then.
 */
#include "sqlitereplay.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cctype>
#include <stdexcept>

namespace qelm::bench {

namespace {

// Quotes a value as an SQL literal, with each "*" turned into "%" and each single quote doubled;
// for example, O'Br* gives 'O''Br%'.
std::string likePattern(std::string value) {
    std::string out = "'";
    for (char c : value)
        out += c == '*' ? std::string("%") : c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Checks the text built so far, trailing spaces ignored, for LIKE in any letter case; for example,
// "WHERE d like " ends at "e", and "like" in upper case matches. Text shorter than four characters
// gives false.
bool followsLike(const std::string& sql) {
    std::size_t end = sql.find_last_not_of(' ');
    if (end == std::string::npos || end < 3)
        return false;
    std::string word = sql.substr(end - 3, 4);
    for (char& c : word)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word == "LIKE";
}

struct Rewritten {
    std::string sql;
    std::vector<com::Variant> params;
};

// "*" inside quoted literals becomes "%"; a "?" after LIKE becomes its pattern.
Rewritten rewrite(const RecordedQuery& query) {
    Rewritten out;
    // Toggled at each quote, so a doubled quote inside a literal toggles twice and leaves the
    // state as it was.
    bool quoted = false;
    std::size_t next = 0;
    for (char c : query.sql) {
        if (c == '\'')
            quoted = !quoted;
        if (quoted && c == '*') {
            out.sql += '%';
        } else if (!quoted && c == '?') {
            // at() throws std::out_of_range if the statement has more unquoted "?" than recorded
            // values.
            const com::Variant& value = query.params.at(next++);
            if (followsLike(out.sql)) {
                out.sql += likePattern(value.toString());
            } else {
                out.sql += '?';
                out.params.push_back(value);
            }
        } else {
            out.sql += c;
        }
    }
    return out;
}

} // namespace

SqliteReplay::SqliteReplay(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + file);
}

SqliteReplay::~SqliteReplay() {
    for (auto& [sql, statement] : m_statements)
        sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

std::size_t SqliteReplay::prepare(const std::vector<RecordedQuery>& queries) {
    std::vector<Step> script;
    for (const RecordedQuery& query : queries) {
        Rewritten native = rewrite(query);
        // operator[] inserts a null entry for a text not seen before, and the reference lets
        // sqlite3_prepare_v2 fill that entry in place. A repeated text reuses the statement
        // already prepared, so two steps can share one handle.
        sqlite3_stmt*& statement = m_statements[native.sql];
        if (!statement && sqlite3_prepare_v2(m_db, native.sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error("SQLite refuses: " + native.sql + ": " + sqlite3_errmsg(m_db));
        script.push_back({statement, std::move(native.params)});
    }
    m_scripts.push_back(std::move(script));
    return m_scripts.size() - 1;
}

long SqliteReplay::run(std::size_t script) {
    long rows = 0;
    for (const Step& step : m_scripts.at(script)) {
        sqlite3_stmt* statement = step.statement;
        // The handle may already have been stepped to its end by an earlier step or run, so it is
        // reset before it is bound again.
        sqlite3_reset(statement);
        int index = 1;
        for (const com::Variant& value : step.params) {
            if (value.type() == com::VarType::String) {
                const std::string& text = value.toString();
                // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns.
                sqlite3_bind_text(statement, index++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(statement, index++, value.toLong());
            }
        }
        const int columns = sqlite3_column_count(statement);
        // Any result other than SQLITE_ROW ends the loop. rows adds up the rows of every step.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < columns; ++i) {
                if (sqlite3_column_type(statement, i) == SQLITE_TEXT) {
                    // The length comes from sqlite3_column_bytes, read after sqlite3_column_text,
                    // and the text is copied so that each row costs what the viewer's read costs.
                    std::string text(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                     static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
                    benchmark::DoNotOptimize(text.data());
                } else {
                    // Every column that is not text, NULL included, is read as a double.
                    benchmark::DoNotOptimize(sqlite3_column_double(statement, i));
                }
            }
        }
    }
    return rows;
}

} // namespace qelm::bench
