/*
 * Every document call first passes through session(), which raises 5825 once the document is
 * closed and 462 once its application is released.
 */
#include <office/officedocument.h>

#include <office/officeerror.h>

#include <filesystem>

namespace qelm::office {

OfficeSession& OfficeDocument::session() const {
    if (m_closed)
        throw OfficeError(kObjectDeleted, kObjectDeletedText);
    const std::shared_ptr<OfficeSession> session = m_session.lock();
    if (!session)
        throw OfficeError(kServerUnavailable, kServerUnavailableText, "the application was released");
    return *session;
}

std::string OfficeDocument::Name() const {
    session();
    return std::filesystem::path(m_path).filename().string();
}

std::string OfficeDocument::FullName() const {
    session();
    return m_path;
}

void OfficeDocument::closeDocument() {
    OfficeSession& owner = session();
    // The document is marked closed before the worker call, so a close that throws still leaves it
    // closed, and DocumentList drops it.
    m_closed = true;
    owner.worker().close(m_number);
}

} // namespace qelm::office
