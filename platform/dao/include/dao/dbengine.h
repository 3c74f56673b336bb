#pragma once

#include <dao/constants.h>
#include <dao/daoerror.h>
#include <dao/database.h>
#include <dao/workspace.h>

#include <memory>
#include <string>

namespace qelm::dao {

// The engine object: the entry to workspaces and to creating database files.
// Copies share one engine; each engine has its own settings and default
// workspace. The files are SQLite databases.
class DBEngine final {
public:
    DBEngine();

    // Workspaces(0) is the default workspace; any other index is error 3265.
    Workspace Workspaces(int index) const;

    // Makes an empty database file and opens it. The locale and the version
    // options are accepted and have no further effect. Error 3204 when the
    // file exists, 3044 when its folder does not.
    Database CreateDatabase(const std::string& name, const std::string& locale, int options = 0);
    // The same as Workspaces(0).OpenDatabase.
    Database OpenDatabase(const std::string& name, bool exclusive = false, bool readOnly = false,
                          const std::string& connect = {});

    // dbLockRetry (default 20) and dbLockDelay (default 100 ms): a locked file
    // is waited for retry times delay milliseconds before the lock error.
    void SetOption(int option, int value);

private:
    std::shared_ptr<detail::EngineState> m_state;
};

} // namespace qelm::dao
