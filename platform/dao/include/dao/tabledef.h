#pragma once

#include <dao/detail.h>
#include <dao/field.h>
#include <dao/fields.h>
#include <dao/index.h>
#include <dao/indexes.h>

#include <cstdint>
#include <memory>
#include <string>

namespace qelm::dao {

// A table's definition. One from Database.CreateTableDef collects fields and
// indexes and becomes a table when appended to TableDefs; one read from
// TableDefs is the table itself, and appending to its Fields or Indexes alters
// the table at once.
//
// Field types are kept in the columns' declared types, so that they read back
// and a plain SQLite reader sees the usual affinities: BOOLEAN, TINYINT,
// SMALLINT, INTEGER, CURRENCY, FLOAT, DOUBLE, DATETIME, BLOB(n), TEXT(n) and
// LONGTEXT (text columns compare without regard to case: COLLATE NOCASE), BLOB.
class TableDef final {
public:
    explicit TableDef(std::shared_ptr<detail::TableDefState> state);

    std::string Name() const;
    void SetName(const std::string& name);
    // dbSystemObject for the engine's own tables, else 0.
    std::int32_t Attributes() const;

    dao::Fields Fields() const;
    dao::Indexes Indexes() const;

    // A new field; text fields get `size` characters (255 when 0) and refuse
    // the empty text unless AllowZeroLength is set.
    Field CreateField(const std::string& name, int type, long size = 0) const;
    dao::Index CreateIndex(const std::string& name) const;

    const std::shared_ptr<detail::TableDefState>& state() const { return m_state; }

private:
    std::shared_ptr<detail::TableDefState> m_state;
};

} // namespace qelm::dao
