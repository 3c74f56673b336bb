#pragma once

#include <com/variant.h>
#include <dao/database.h>
#include <dao/dbengine.h>
#include <dao/recordset.h>
#include <dao/workspace.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::viewer {

class SupportFunctions;

// The catalogue file's name in the system folder.
inline constexpr const char* kCatalogFile = "dbqelmcd.swd";

// The open catalogue `dbCatalog` and its workspace `wsCatalog`. Opened once,
// shared and writable, and kept open; every query of the viewer runs through it.
class Catalog final {
public:
    // Opens the file at path; throws dao::DaoError with the engine's text.
    explicit Catalog(const std::string& path);
    // Opens the catalogue of the system folder (GetWindowsSysDir followed by the file name).
    static Catalog openFromSystemFolder(SupportFunctions& support);
    // Opens the file at path for reading only: the engine never writes to it,
    // nor beside it (a catalogue served straight from a disc or a shared folder).
    // The read lock is held while the file is open, so a writer has to wait.
    static Catalog openReadOnly(const std::string& path);

    dao::Database& dbCatalog() { return m_database; }

    // A statement of the engine's dialect with "?" where each value goes.
    dao::Recordset query(std::string_view sql, const std::vector<com::Variant>& params = {});

    // shutdownFormLoad: closes the database, then the workspace.
    void close();

    // Called with each statement and its values before it runs (for measuring the engine's share).
    using QueryObserver = std::function<void(std::string_view sql, const std::vector<com::Variant>& params)>;
    void setQueryObserver(QueryObserver observer) { m_observer = std::move(observer); }

private:
    Catalog(const std::string& path, bool readOnly);

    QueryObserver m_observer;
    dao::DBEngine m_engine;
    dao::Workspace m_workspace;
    dao::Database m_database;
};

// A column of the current row as page text: Null gives the empty text.
std::string fieldText(const dao::Recordset& rows, std::string_view name);
// The same through a field found once, for a loop over many rows.
std::string fieldText(const dao::Field& field);
// Whether the column is Null.
bool fieldIsNull(const dao::Recordset& rows, std::string_view name);
// A column of the current row as it stands (for keys passed on to other statements).
com::Variant fieldValue(const dao::Recordset& rows, std::string_view name);
// The numeric value of a column; nullopt for Null, empty or non-numeric text.
std::optional<double> fieldNumber(const dao::Recordset& rows, std::string_view name);
// The same for a value already read.
std::optional<double> numberOf(const com::Variant& value);

} // namespace qelm::viewer
