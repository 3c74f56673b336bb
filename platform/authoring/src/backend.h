#pragma once

#include <authoring/connection.h>
#include <authoring/recordset.h>

#include <string>
#include <vector>

namespace qelm::authoring {

// One open log-on to a server. Destroying it disconnects.
class Backend {
public:
    virtual ~Backend() = default;
    virtual Provider provider() const = 0;
    virtual void selectDatabase(const std::string& name) = 0;
    virtual Recordset execute(const std::string& sql, const std::vector<com::Variant>& params) = 0;
    // The file holding the current database, for a server that keeps one per file; else empty.
    virtual std::string databaseFile() const { return {}; }
};

} // namespace qelm::authoring
