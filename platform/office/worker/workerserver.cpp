/*
 * Runs the worker's request loop. Each message is answered by answer, which handles ping itself,
 * rejects unknown verbs, and passes load, saveAsPdf and close to the backend through
 * documentAnswer after checking and counting them for the fault plan. The loop returns 0 when the
 * pipe closes, when quit arrives, or when an answer cannot be sent, and 3 on any other receive
 * status.
 */
#include "workerserver.h"

#include <csignal>
#include <unistd.h>

namespace qelm::office::worker {

namespace {

protocol::Message failed(const std::string& why) {
    // An empty backend reason is replaced, so an error never reaches the supervisor without text.
    return {"error", why.empty() ? "unknown failure" : why};
}

bool isDocumentRequest(const std::string& verb) {
    return verb == "load" || verb == "saveAsPdf" || verb == "close";
}

} // namespace

int WorkerServer::run() {
    for (;;) {
        protocol::Message request;
        const protocol::ReceiveStatus status = m_channel.receive(request);
        if (status == protocol::ReceiveStatus::Closed)
            return 0; // the supervisor is gone: nothing is left to answer
        if (status != protocol::ReceiveStatus::Message)
            return 3;
        if (!request.empty() && request[0] == "quit") {
            // The ok is sent before shutdown. Its result is ignored because the worker ends either
            // way.
            m_channel.send({"ok"});
            m_backend.shutdown();
            return 0;
        }
        if (!m_channel.send(answer(request)))
            return 0;
    }
}

protocol::Message WorkerServer::answer(const protocol::Message& request) {
    if (request.empty())
        return failed("empty request");
    if (request[0] == "ping")
        return {"ok"};
    if (!isDocumentRequest(request[0]))
        return failed("unknown request " + request[0]);
    // The fault is checked before the count grows. With die-after:2, the first two document
    // requests see 0 and 1 and are answered; the third sees 2 and is killed before any answer.
    strikeFault();
    ++m_documentRequests;
    return documentAnswer(request);
}

protocol::Message WorkerServer::documentAnswer(const protocol::Message& request) {
    std::string error;
    const std::string& verb = request[0];
    if (verb == "load" && request.size() == 2) {
        const std::string id = m_backend.load(request[1], error);
        return id.empty() ? failed(error) : protocol::Message{"ok", id};
    }
    if (verb == "saveAsPdf" && request.size() == 4)
        return m_backend.saveAsPdf(request[1], request[2], request[3], error) ? protocol::Message{"ok"} : failed(error);
    if (verb == "close" && request.size() == 2)
        return m_backend.close(request[1], error) ? protocol::Message{"ok"} : failed(error);
    return failed("wrong number of fields for " + verb);
}

void WorkerServer::strikeFault() const {
    if (m_faults.dieAfter == m_documentRequests)
        ::kill(::getpid(), SIGKILL);
    if (m_faults.hangAfter == m_documentRequests)
        for (;;)
            ::pause();
}

} // namespace qelm::office::worker
