#pragma once

#include "backend.h"
#include "faultplan.h"
#include "protocol.h"

namespace qelm::office::worker {

// Answers the supervisor's requests one after another until it says quit or goes away.
class WorkerServer final {
public:
    WorkerServer(protocol::Channel& channel, Backend& backend, FaultPlan faults)
        : m_channel(channel), m_backend(backend), m_faults(faults) {}

    // The exit code for the worker.
    int run();

private:
    protocol::Message answer(const protocol::Message& request);
    protocol::Message documentAnswer(const protocol::Message& request);
    void strikeFault() const;

    protocol::Channel& m_channel;
    Backend& m_backend;
    FaultPlan m_faults;
    int m_documentRequests = 0;
};

} // namespace qelm::office::worker
