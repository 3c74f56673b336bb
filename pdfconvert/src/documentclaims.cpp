#include "documentclaims.h"

#include <authoring/connection.h>

#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qelm::kestrin {

namespace {

bool isWholeNumber(const com::Variant& id) {
    switch (id.type()) {
    case com::VarType::Integer:
    case com::VarType::Long:
        return true;
    case com::VarType::Double:
        return std::isfinite(id.toDouble()) && id.toDouble() == std::floor(id.toDouble()) &&
               std::fabs(id.toDouble()) < 9.2e18;
    default:
        return false;
    }
}

// The lock's key: the ID itself, or a hash of its text.
std::string keyExpression(const com::Variant& id) {
    return isWholeNumber(id) ? "?::bigint" : "hashtextextended(?::text, 0)";
}

com::Variant keyValue(const com::Variant& id) {
    if (!isWholeNumber(id))
        return id.isNull() || id.isEmpty() ? com::Variant(std::string()) : com::Variant(id.toString());
    // Bound as its decimal text, so that no Double comes out as "1e+06".
    return com::Variant(std::to_string(static_cast<long long>(id.toDouble())));
}

bool firstBoolean(authoring::Recordset rows) {
    if (rows.RecordCount() <= 0)
        return false;
    rows.MoveFirst();
    return rows.Fields(0).Value().toBool();
}

} // namespace

std::string batchLockFileFor(const std::string& databaseFile) {
    return databaseFile + "-lote";
}

DocumentClaims::DocumentClaims(authoring::Connection& connection) : m_connection(connection) {}

DocumentClaims::~DocumentClaims() {
    if (m_batchLock >= 0)
        ::close(m_batchLock);
}

bool DocumentClaims::shared() const {
    return m_connection.provider() == authoring::Provider::PostgreSQL;
}

bool DocumentClaims::admitBatch() {
    const std::string file = m_connection.databaseFile();
    if (shared() || file.empty() || m_batchLock >= 0)
        return true;
    const int fd = ::open(batchLockFileFor(file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A folder where no lock can be made is one where nothing else can be written either.
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_batchLock = fd;
    return true;
}

Claim DocumentClaims::claim(const com::Variant& id) {
    if (!shared())
        return Claim::Claimed;
    if (!firstBoolean(m_connection.Execute("SELECT pg_try_advisory_lock(" + keyExpression(id) + ")", {keyValue(id)})))
        return Claim::HeldElsewhere;
    // Converted and released by another converter after this run read its list.
    authoring::Recordset rows = m_connection.Execute("SELECT PDFConvert FROM arquivos WHERE ID=?", {id});
    bool pending = false;
    if (rows.RecordCount() > 0) {
        rows.MoveFirst();
        const com::Variant flag = rows.Fields(0).Value();
        pending = !flag.isNull() && !flag.isEmpty() && flag.toString() == "0";
    }
    if (!pending) {
        release(id);
        return Claim::AlreadyConverted;
    }
    return Claim::Claimed;
}

void DocumentClaims::release(const com::Variant& id) {
    if (shared())
        m_connection.Execute("SELECT pg_advisory_unlock(" + keyExpression(id) + ")", {keyValue(id)});
}

} // namespace qelm::kestrin
