#pragma once

#include <office/officesession.h>

#include <memory>

namespace qelm::office {

// What the three application objects have in common: a worker of their own,
// started when the object is made (error 429 when it cannot be), a Visible
// property (the worker never shows a window, whatever it says) and Quit.
class OfficeApplication {
public:
    bool Visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // Ends the worker; the object and its documents answer error 462 from then on.
    void Quit();

    // The worker behind this application, for diagnostics (why it was lost).
    const WorkerSupervisor& worker() const { return m_session->worker(); }

protected:
    explicit OfficeApplication(const ApplicationOptions& options)
        : m_session(std::make_shared<OfficeSession>(options)) {}
    ~OfficeApplication() = default;

    OfficeSession& session() { return *m_session; }
    // Error 462 once the worker is gone.
    void checkAvailable() const;
    const std::shared_ptr<OfficeSession>& sharedSession() const { return m_session; }

private:
    std::shared_ptr<OfficeSession> m_session;
    bool m_visible = false;
};

} // namespace qelm::office
