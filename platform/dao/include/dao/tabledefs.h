#pragma once

#include <dao/detail.h>
#include <dao/tabledef.h>

#include <memory>
#include <string_view>

namespace qelm::dao {

// The tables of a database, read live from the file: system tables first,
// then the others in name order. Names are found without regard to case.
class TableDefs final {
public:
    explicit TableDefs(std::shared_ptr<detail::DatabaseState> database);

    int Count() const;
    TableDef Item(int index) const;
    TableDef Item(std::string_view name) const;
    // Creates the table with its fields and indexes (errors: 3010 exists,
    // 3264 no fields, 3125 bad name, 3191 a field twice).
    void Append(const TableDef& table);
    void Delete(std::string_view name);
    void Refresh() const {}

private:
    std::shared_ptr<detail::DatabaseState> m_database;
};

} // namespace qelm::dao
