#pragma once

// How converters sharing one authoring database keep out of each other's way.
//
// PostgreSQL (several machines, or several converters on one): a converter
// claims a pending document before converting it, with an advisory lock of
// the session on the document's ID (pg_try_advisory_lock(ID); an ID that is
// not a whole number is hashed first), and looks again that it is still
// pending. It releases the claim once the document's mark is written; the
// claims of documents that failed stay until the run ends, so that the other
// converters do not try them again meanwhile. PostgreSQL drops every claim of
// a session that ends, so a crashed converter's documents become free again.
// Nothing in the tables changes.
//
// SQLite (one machine): one batch at a time on a database file, held by a
// lock on the file "<database file>-lote" for the whole run.

#include <com/variant.h>

#include <memory>
#include <string>

namespace qelm::authoring {
class Connection;
}

namespace qelm::kestrin {

enum class Claim {
    Claimed,          // this run converts it
    HeldElsewhere,    // another converter is converting it
    AlreadyConverted, // another converter has converted it since the list was read
};

class DocumentClaims final {
public:
    explicit DocumentClaims(authoring::Connection& connection);
    ~DocumentClaims();
    DocumentClaims(const DocumentClaims&) = delete;
    DocumentClaims& operator=(const DocumentClaims&) = delete;

    // False when another batch runs on the same SQLite database.
    bool admitBatch();
    Claim claim(const com::Variant& id);
    // Once the document's mark is written.
    void release(const com::Variant& id);

private:
    bool shared() const;

    authoring::Connection& m_connection;
    int m_batchLock = -1;
};

// The file whose lock admits one batch on an SQLite database file.
std::string batchLockFileFor(const std::string& databaseFile);

} // namespace qelm::kestrin
