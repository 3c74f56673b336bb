/*
 * Quit and the availability check both act on the session's worker, so applications sharing one
 * worker see each other's Quit and loss.
 */
#include <office/officeapplication.h>

#include <office/officeerror.h>

namespace qelm::office {

void OfficeApplication::Quit() {
    m_session->worker().quit();
}

void OfficeApplication::checkAvailable() const {
    if (m_session->worker().lost())
        throw OfficeError(kServerUnavailable, kServerUnavailableText, m_session->worker().failure());
}

} // namespace qelm::office
