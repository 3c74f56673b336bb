#pragma once

#include "databasestate.h"

#include <com/variant.h>

#include <memory>
#include <string>

namespace qelm::dao::detail {

// The rows of one open statement, read forward from SQLite as they are asked for.
struct RecordsetState final {
    std::shared_ptr<DatabaseState> database;
    PreparedStatement prepared;
    std::string source; // the statement as the caller wrote it, for errors
    bool bof = true;
    bool eof = true;
    long position = -1; // the current row, from 0
    long reached = 0;   // rows reached so far: RecordCount

    ~RecordsetState();
    // Steps to the next row; false at the end.
    bool step();
    void close();
    void check() const; // 3420 once closed
    const ColumnSet& columns() const;
    com::Variant value(int column) const;
    int columnType(int column) const; // field type code
};

} // namespace qelm::dao::detail
