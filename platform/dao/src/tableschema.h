#pragma once

#include "states.h"

#include <string>
#include <string_view>
#include <vector>

namespace qelm::dao::detail {

struct DatabaseState;

// The tables of the file: the system tables (sqlite_master and the sqlite_*
// tables present) first, then the others in name order.
std::vector<std::string> tableNames(DatabaseState& database);
bool isSystemTable(std::string_view name);

// Fields and indexes of an existing table, read from the file.
std::vector<Field> readFields(DatabaseState& database, const std::string& table);
std::vector<Index> readIndexes(DatabaseState& database, const std::string& table);

// Error 3125 for a name the engine refuses.
void checkName(std::string_view name);
// Errors 3125, 3259 for a field that cannot be made.
void checkField(const FieldState& field);
// Errors 3125, 3264 (no fields), 3284 (name taken), 3283 (second primary key).
void checkIndex(const IndexState& index, const std::vector<Index>& existing);

void createTable(DatabaseState& database, const TableDefState& table);
void addColumn(DatabaseState& database, const std::string& table, const FieldState& field);
void addIndex(DatabaseState& database, const std::string& table, const IndexState& index);

} // namespace qelm::dao::detail
