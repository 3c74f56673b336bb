/*
 * Opens the catalogue database through the dao engine's first workspace. Every statement passes
 * through query, which first shows the statement and its parameters to an optional observer. The
 * field helpers read a named column of the current row, giving empty text or no number for null.
 */
#include <viewer/catalog.h>
#include <viewer/supportfunctions.h>
#include <viewer/viewererror.h>

#include <dao/field.h>

namespace qelm::viewer {

Catalog::Catalog(const std::string& path) : Catalog(path, false) {}

// Members are initialised in declaration order, so this needs m_engine declared before m_workspace
// and m_workspace before m_database.
Catalog::Catalog(const std::string& path, bool readOnly)
    : m_workspace(m_engine.Workspaces(0)), m_database(m_workspace.OpenDatabase(path, false, readOnly, "")) {}

Catalog Catalog::openReadOnly(const std::string& path) {
    Catalog catalog(path, true);
    // The read lock, once taken, is kept for as long as the file is open: nothing writes to a
    // catalogue opened this way, and each statement is spared taking and dropping it again.
    catalog.query("PRAGMA locking_mode=EXCLUSIVE").Close();
    return catalog;
}

Catalog Catalog::openFromSystemFolder(SupportFunctions& support) {
    std::string folder = support.GetWindowsSysDir();
    // No system folder means no catalogue path; the message tells the user to run the CD's setup
    // and open the catalogue again.
    if (folder.empty())
        throw ViewerError("A pasta do sistema não foi encontrada, e o catálogo não pôde ser aberto. Execute o setup "
                          "do CD para instalar o catálogo e abra-o de novo.");
    return Catalog(folder + kCatalogFile);
}

dao::Recordset Catalog::query(std::string_view sql, const std::vector<com::Variant>& params) {
    if (m_observer)
        m_observer(sql, params);
    return m_database.OpenRecordset(sql, params);
}

void Catalog::close() {
    // The database is closed before the workspace that opened it.
    m_database.Close();
    m_workspace.Close();
}

std::string fieldText(const dao::Recordset& rows, std::string_view name) {
    com::Variant value = rows.Fields(name).Value();
    return value.isNull() ? std::string() : value.toString();
}

std::string fieldText(const dao::Field& field) {
    com::Variant value = field.Value();
    return value.isNull() ? std::string() : value.toString();
}

bool fieldIsNull(const dao::Recordset& rows, std::string_view name) {
    return rows.Fields(name).Value().isNull();
}

com::Variant fieldValue(const dao::Recordset& rows, std::string_view name) {
    return rows.Fields(name).Value();
}

std::optional<double> fieldNumber(const dao::Recordset& rows, std::string_view name) {
    return numberOf(rows.Fields(name).Value());
}

std::optional<double> numberOf(const com::Variant& value) {
    if (value.isNull() || value.isEmpty())
        return std::nullopt;
    try {
        return value.toDouble();
    } catch (const com::VariantError&) {
        return std::nullopt;
    }
}

} // namespace qelm::viewer
