/*
 * Opens and creates databases for one workspace and remembers each of them by weak reference, so
 * Close can close every database still alive without keeping any alive itself. The shared
 * WorkspaceState holds the settings that supply each new database's lock timeout, plus the closed
 * flag. Once Close has run, opening, creating or closing again throws ObjectInvalid. The connect
 * string, locale and option arguments are ignored.
 */
#include <dao/workspace.h>

#include "databasestate.h"
#include "errors.h"
#include "states.h"

namespace qelm::dao {
namespace {

// Drops references to databases already destroyed before adding the new one, so the list does not
// grow with every open and close.
void track(detail::WorkspaceState& workspace, const std::shared_ptr<detail::DatabaseState>& database) {
    std::erase_if(workspace.databases, [](const auto& weak) { return weak.expired(); });
    workspace.databases.push_back(database);
}

} // namespace

Workspace::Workspace(std::shared_ptr<detail::WorkspaceState> state) : m_state(std::move(state)) {}

std::string Workspace::Name() const {
    return "#Default Workspace#";
}

Database Workspace::OpenDatabase(const std::string& name, bool exclusive, bool readOnly, const std::string&) {
    if (m_state->closed)
        throw detail::engineError(err::ObjectInvalid);
    auto database = detail::openDatabase(name, exclusive, readOnly, m_state->settings->lockTimeoutMs());
    track(*m_state, database);
    return Database(database);
}

Database Workspace::CreateDatabase(const std::string& name, const std::string&, int) {
    if (m_state->closed)
        throw detail::engineError(err::ObjectInvalid);
    auto database = detail::createDatabase(name, m_state->settings->lockTimeoutMs());
    track(*m_state, database);
    return Database(database);
}

void Workspace::Close() {
    if (m_state->closed)
        throw detail::engineError(err::ObjectInvalid);
    // Closes only the databases still alive, then forgets them all.
    for (auto& weak : m_state->databases)
        if (auto database = weak.lock())
            database->close();
    m_state->databases.clear();
    m_state->closed = true;
}

} // namespace qelm::dao
