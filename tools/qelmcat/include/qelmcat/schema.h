#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::qelmcat {

class SqliteFile;

// The catalogue's tables and indexes, as the content team's documentation shows them.
std::string_view schemaSql();
// The indexes a large catalogue needs besides, made once its rows are in (see docs/catalogue.md).
std::string_view searchIndexesSql();

// The five tables, in the order the schema creates them.
inline constexpr std::array<std::string_view, 5> kTableNames = {"diretorios", "subdiretorios", "arquivos",
                                                                "tabela_precos", "tabela_materiais"};

// The table's own spelling of a name given without regard to case, if it is one of the five.
std::optional<std::string_view> findTableName(std::string_view name);

enum class ColumnKind { Text, Integer, Real };

struct Column {
    std::string name;
    ColumnKind kind = ColumnKind::Text;
};

// The columns of a table of an open catalogue, in their order, typed by their declared type.
std::vector<Column> tableColumns(SqliteFile& file, std::string_view table);

} // namespace qelm::qelmcat
