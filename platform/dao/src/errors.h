#pragma once

#include <dao/daoerror.h>

#include <string>
#include <string_view>

struct sqlite3;

namespace qelm::dao::detail {

// The engine's error of that number, its text filled with `arg` where the
// text names something (a file, a table, a field).
DaoError engineError(int number, std::string_view arg = {});

// The engine's error for a failed SQLite call on `db`; `subject` is the file
// or the statement the call was about.
DaoError sqliteError(sqlite3* db, int rc, std::string_view subject);
// The same with SQLite's text already at hand (a connection that did not open).
DaoError sqliteError(int rc, std::string_view message, std::string_view subject);

} // namespace qelm::dao::detail
