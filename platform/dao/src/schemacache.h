#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace qelm::dao::detail {

// What the statement translation needs to know of a column.
struct ColumnInfo {
    std::string name;
    bool text = false;             // text affinity
    bool nocase = false;           // compared without regard to (ASCII) case
    bool leadsNocaseIndex = false; // first column of a NOCASE index: a prefix range can use it
};

struct TableInfo {
    std::vector<ColumnInfo> columns;
    const ColumnInfo* find(std::string_view column) const;
};

// The columns of the tables statements name, read once per table. Cleared
// when this layer changes the schema.
class SchemaCache final {
public:
    // Null for a table the file does not have.
    const TableInfo* table(sqlite3* db, std::string_view name);
    void clear() { m_tables.clear(); }

private:
    std::unordered_map<std::string, std::optional<TableInfo>> m_tables;
};

} // namespace qelm::dao::detail
