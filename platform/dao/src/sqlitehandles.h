#pragma once

#include <sqlite3.h>

#include <memory>

namespace qelm::dao::detail {

struct ConnectionCloser {
    // close_v2: a statement still alive keeps the connection until it goes.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using ConnectionPtr = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

} // namespace qelm::dao::detail
