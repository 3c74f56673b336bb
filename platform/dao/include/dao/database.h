#pragma once

#include <com/variant.h>
#include <dao/detail.h>
#include <dao/recordset.h>
#include <dao/tabledef.h>
#include <dao/tabledefs.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::dao {

// An open database file. It runs statements written in the engine's SQL
// dialect and gives the engine's results:
//  - LIKE patterns use "*" (any run, "**" the same), "?" (one character),
//    "#" (one digit), "[abc]", "[a-z]" and "[!...]"; letter case is ignored,
//    accented letters included;
//  - "=", "<>", "<", ">" against text and ORDER BY on text ignore letter case;
//  - "&" joins texts, [name] quotes a name, True is -1;
//  - a statement that is only a table name reads the whole table.
//
// Values from outside are never written into the statement text. The caller
// writes "?" where the value goes and passes the values in order:
//     db.OpenRecordset("SELECT * FROM tabela_precos WHERE codigo LIKE ? AND codigo <> ?",
//                      {prefix + "*", prefix + "00"});
// A bound LIKE pattern is still a pattern: a "*" the user typed widens the
// match, while quotes and SQL text in it are only characters to match.
// A value is Null, a number (Integer, Long, Double, Boolean as -1/0) or text.
//
// A prefix pattern on a column with an index (codigo LIKE 'P*', bound or
// written) is read through the index. One Database is used by one thread.
class Database final {
public:
    explicit Database(std::shared_ptr<detail::DatabaseState> state);

    std::string Name() const;
    bool Updatable() const;

    // A forward-reading result positioned on its first row, if any.
    Recordset OpenRecordset(std::string_view sql);
    Recordset OpenRecordset(std::string_view sql, const std::vector<com::Variant>& params);

    // Runs an action statement (INSERT, UPDATE, DELETE, CREATE ...) and returns
    // the number of rows it changed.
    long Execute(std::string_view sql, const std::vector<com::Variant>& params = {});

    // Every table, the engine's own included: sqlite_master (always) and the
    // sqlite_* tables the file holds, with the attribute dbSystemObject.
    dao::TableDefs TableDefs() const;
    // A new table definition; it becomes a table when appended to TableDefs.
    TableDef CreateTableDef(const std::string& name = {}) const;

    // Closes the open recordsets of this database and the file.
    void Close();

    const std::shared_ptr<detail::DatabaseState>& state() const { return m_state; }

private:
    std::shared_ptr<detail::DatabaseState> m_state;
};

} // namespace qelm::dao
