#include <qelmcat/schema.h>

#include <qelmcat/error.h>
#include <qelmcat/sqlitefile.h>

#include <algorithm>
#include <cctype>

namespace qelm::qelmcat {

namespace {

std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

// SQLite's own affinity rules: INT first, then text, then floating point; NUMERIC counts as a number.
ColumnKind kindOf(std::string_view declared) {
    std::string type = upper(declared);
    if (type.find("INT") != std::string::npos)
        return ColumnKind::Integer;
    if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
        type.find("TEXT") != std::string::npos || type.empty() || type.find("BLOB") != std::string::npos)
        return ColumnKind::Text;
    return ColumnKind::Real;
}

} // namespace

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::optional<std::string_view> findTableName(std::string_view name) {
    for (std::string_view table : kTableNames)
        if (sameName(table, name))
            return table;
    return std::nullopt;
}

std::vector<Column> tableColumns(SqliteFile& file, std::string_view table) {
    Statement info = file.prepare("SELECT name, type FROM pragma_table_info(?1)");
    info.bind(1, table);
    std::vector<Column> columns;
    while (info.step())
        columns.push_back({info.text(0), kindOf(info.text(1))});
    if (columns.empty())
        throw CatalogueError(file.path().string() + " has no table " + std::string(table));
    return columns;
}

} // namespace qelm::qelmcat
