#pragma once

#include <dao/database.h>
#include <dao/detail.h>

#include <memory>
#include <string>

namespace qelm::dao {

// A session of the engine. It opens databases and, on Close, closes those of
// them that are still open.
class Workspace final {
public:
    explicit Workspace(std::shared_ptr<detail::WorkspaceState> state);

    std::string Name() const;

    // Opens the file shared and writable, or exclusive (no other session may
    // read it while it is open) or read-only. `connect` carries no password
    // here: the files have none. Errors: 3024 no such file, 3343 not a
    // database, 3045 held exclusively by another session, 3051 no access.
    Database OpenDatabase(const std::string& name, bool exclusive = false, bool readOnly = false,
                          const std::string& connect = {});
    Database CreateDatabase(const std::string& name, const std::string& locale, int options = 0);

    void Close();

private:
    std::shared_ptr<detail::WorkspaceState> m_state;
};

} // namespace qelm::dao
