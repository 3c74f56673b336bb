/*
 * Offers one default workspace at index 0, which CreateDatabase and OpenDatabase delegate to, plus
 * engine-wide lock settings. Each newly made workspace is given the engine's settings pointer, so
 * later SetOption calls also reach that workspace.
 */
#include <dao/dbengine.h>

#include <dao/constants.h>

#include "errors.h"
#include "states.h"

namespace qelm::dao {

DBEngine::DBEngine() : m_state(std::make_shared<detail::EngineState>()) {}

Workspace DBEngine::Workspaces(int index) const {
    // Only index 0 exists; any other index raises ItemNotFound.
    if (index != 0)
        throw detail::engineError(err::ItemNotFound);
    // A closed default workspace is replaced by a new one, as the engine does.
    if (!m_state->workspace || m_state->workspace->closed) {
        m_state->workspace = std::make_shared<detail::WorkspaceState>();
        m_state->workspace->settings = m_state->settings;
    }
    return Workspace(m_state->workspace);
}

Database DBEngine::CreateDatabase(const std::string& name, const std::string& locale, int options) {
    return Workspaces(0).CreateDatabase(name, locale, options);
}

Database DBEngine::OpenDatabase(const std::string& name, bool exclusive, bool readOnly, const std::string& connect) {
    return Workspaces(0).OpenDatabase(name, exclusive, readOnly, connect);
}

void DBEngine::SetOption(int option, int value) {
    // Zero is accepted. A negative value, or any option other than dbLockRetry and dbLockDelay,
    // raises InvalidArgument.
    if (value < 0)
        throw detail::engineError(err::InvalidArgument);
    if (option == dbLockRetry)
        m_state->settings->lockRetry = value;
    else if (option == dbLockDelay)
        m_state->settings->lockDelay = value;
    else
        throw detail::engineError(err::InvalidArgument);
}

} // namespace qelm::dao
