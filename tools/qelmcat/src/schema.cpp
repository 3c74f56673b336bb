#include <qelmcat/schema.h>

#include <qelmcat/error.h>
#include <qelmcat/sqlitefile.h>
#include <text/lettercase.h>

namespace qelm::qelmcat {

namespace {

// SQLite's own affinity rules: INT first, then text, then floating point; NUMERIC counts as a number.
ColumnKind kindOf(std::string_view declared) {
    std::string type = text::asciiUpperCase(declared);
    // The order of tests matters: "FLOATING POINT" contains INT, so it becomes Integer before any
    // later test runs.
    if (type.find("INT") != std::string::npos)
        return ColumnKind::Integer;
    if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
        type.find("TEXT") != std::string::npos || type.empty() || type.find("BLOB") != std::string::npos)
        return ColumnKind::Text;
    // Anything left over, such as "DOUBLE" or "NUMERIC(10,2)", lands here.
    return ColumnKind::Real;
}

} // namespace

std::string_view searchIndexesSql() {
    return "CREATE INDEX subdiretorios_id_dir_codigo ON subdiretorios (ID_DIR, codigo);\n"
           "CREATE INDEX tabela_materiais_codigo_material ON tabela_materiais (codigo, material);\n";
}

std::optional<std::string_view> findTableName(std::string_view name) {
    // The returned view points into kTableNames, so it keeps the list's spelling rather than the
    // caller's.
    for (std::string_view table : kTableNames)
        if (text::equalsIgnoringAsciiCase(table, name))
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
        throw CatalogueError(file.path().string() + " não tem a tabela " + std::string(table));
    return columns;
}

} // namespace qelm::qelmcat
