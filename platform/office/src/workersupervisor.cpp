/*
 * Keeps one worker process for the caller and turns each request into a call over its channel. A
 * new worker must greet with "ready" before its first call. Any garbled, late or missing reply
 * throws, destroys the process and marks the supervisor lost, after which every call fails with
 * the stored reason. Documents are kept by number with the generation of the worker that loaded
 * them, so after the worker is recycled a document is reloaded on its next use.
 */
#include <office/workersupervisor.h>

#include <office/officeerror.h>

#include "workerprocess.h"

#include <algorithm>
#include <cstdio>

namespace qelm::office {

namespace {

using Clock = std::chrono::steady_clock;
// Quitting waits at most 10 s for the answer (less if the call timeout is shorter), then at most 5
// s for the exit, before the group is killed.
constexpr std::chrono::milliseconds kQuitBound{10000};
constexpr std::chrono::milliseconds kExitBound{5000};

const char* textOf(int number) {
    return number == kCannotCreateObject ? kCannotCreateObjectText : kServerUnavailableText;
}

// Example: 120000 ms prints as "120 s" and 2500 ms as "2.5 s".
std::string seconds(std::chrono::milliseconds bound) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(bound.count()) / 1000.0);
    return text;
}

} // namespace

WorkerSupervisor::WorkerSupervisor(WorkerSettings settings) : m_settings(std::move(settings)) {
    if (m_settings.program.empty())
        m_settings.program = locateWorker();
    // A value below 1 becomes 1; at 1, each open after the first gets a fresh worker.
    m_settings.recycleAfter = std::max(1, m_settings.recycleAfter);
    // Throws if the first worker cannot be spawned, but does not wait for its greeting.
    startWorker();
}

WorkerSupervisor::~WorkerSupervisor() {
    try {
        stopWorker();
    } catch (...) {
        m_process.reset();
    }
}

void WorkerSupervisor::startWorker() {
    std::vector<std::string> arguments = m_settings.arguments;
    arguments.insert(arguments.end(), {"--install", m_settings.installPath});
    std::string error;
    m_process = WorkerProcess::start(m_settings.program, arguments, error);
    if (!m_process) {
        m_lost = true;
        m_failure = error;
        // Failing to spawn the first worker is kCannotCreateObject; failing to spawn a replacement
        // is kServerUnavailable.
        const int number = m_workersStarted == 0 ? kCannotCreateObject : kServerUnavailable;
        throw OfficeError(number, textOf(number), error);
    }
    // The new generation makes documents loaded by the previous worker reload on use.
    m_ready = false;
    ++m_generation;
    ++m_workersStarted;
    m_loadsInWorker = 0;
}

// Always throws. When a process exists, its exit description and, if wanted, its log tail are
// appended before it is destroyed, and the text becomes the lasting failure reason.
void WorkerSupervisor::lose(const std::string& why, int number, bool withLog) {
    std::string failure = why;
    if (m_process) {
        if (const std::string exit = m_process->exitDescription(); !exit.empty())
            failure += " (" + exit + ")";
        if (const std::string log = withLog ? m_process->logTail() : std::string(); !log.empty())
            failure += "; its last output: " + log;
    }
    m_process.reset();
    m_lost = true;
    m_ready = false;
    m_failure = failure;
    throw OfficeError(number, textOf(number), failure);
}

void WorkerSupervisor::waitUntilReady() {
    checkUsable();
    if (m_ready)
        return;
    // This worker is already counted, so 1 means the very first worker failed to start.
    const int number = m_workersStarted == 1 ? kCannotCreateObject : kServerUnavailable;
    protocol::Message answer;
    switch (m_process->channel().receive(answer, Clock::now() + m_settings.startTimeout)) {
    case protocol::ReceiveStatus::Message:
        // Only a two-field "ready" greeting counts; lose() throws, so no case falls through to the
        // next.
        if (answer.size() == 2 && answer[0] == "ready") {
            m_ready = true;
            return;
        }
        // A worker that could not start says why in its greeting.
        if (answer.size() == 2 && answer[0] == "error")
            lose("the office worker could not start: " + answer[1], number, false);
        lose("the office worker sent a garbled greeting", number);
    case protocol::ReceiveStatus::TimedOut:
        lose("the office worker was not ready within " + seconds(m_settings.startTimeout), number);
    case protocol::ReceiveStatus::Closed:
    case protocol::ReceiveStatus::Malformed:
        break;
    }
    lose("the office worker ended while starting", number);
}

void WorkerSupervisor::checkUsable() const {
    if (m_lost)
        throw OfficeError(kServerUnavailable, kServerUnavailableText, m_failure);
}

std::vector<std::string> WorkerSupervisor::call(const std::vector<std::string>& request) {
    waitUntilReady();
    if (!m_process->channel().send(request))
        lose("the office worker is gone", kServerUnavailable);
    protocol::Message answer;
    switch (m_process->channel().receive(answer, Clock::now() + m_settings.callTimeout)) {
    case protocol::ReceiveStatus::Message:
        // Accepted when it starts with "ok" (any length) or is exactly "error" plus one reason;
        // the caller interprets it.
        if (!answer.empty() && (answer[0] == "ok" || (answer[0] == "error" && answer.size() == 2)))
            return answer;
        lose("the office worker sent a garbled answer", kServerUnavailable);
    case protocol::ReceiveStatus::TimedOut:
        lose("the office worker did not answer \"" + request[0] + "\" within " + seconds(m_settings.callTimeout),
             kServerUnavailable);
    case protocol::ReceiveStatus::Malformed:
        lose("the office worker sent a garbled answer", kServerUnavailable);
    case protocol::ReceiveStatus::Closed:
        break;
    }
    lose("the office worker ended during \"" + request[0] + "\"", kServerUnavailable);
}

std::string WorkerSupervisor::load(const std::string& path) {
    const std::vector<std::string> answer = call({"load", path});
    // A load succeeds only as ["ok", id]; an error's reason goes into the exception, and a failed
    // load does not count toward recycling.
    if (answer[0] != "ok" || answer.size() != 2)
        throw OfficeError(kApplicationError, "Could not open " + path, answer.size() == 2 ? answer[1] : "");
    ++m_loadsInWorker;
    return answer[1];
}

int WorkerSupervisor::open(const std::string& path) {
    checkUsable();
    // Recycling comes before the load, so documents open in the old worker keep their entries and
    // are reloaded later by loadedId().
    if (m_loadsInWorker >= m_settings.recycleAfter) {
        stopWorker();
        startWorker();
    }
    const std::string id = load(path);
    const int document = m_nextDocument++;
    m_documents[document] = Document{path, m_generation, id};
    return document;
}

WorkerSupervisor::Document& WorkerSupervisor::find(int document) {
    const auto found = m_documents.find(document);
    if (found == m_documents.end())
        throw OfficeError(kInvalidArgument, kInvalidArgumentText, "no open document " + std::to_string(document));
    return found->second;
}

const std::string& WorkerSupervisor::path(int document) const {
    static const std::string none;
    const auto found = m_documents.find(document);
    return found == m_documents.end() ? none : found->second.path;
}

// A document opened before the worker was replaced is opened again in the new one.
const std::string& WorkerSupervisor::loadedId(int document) {
    Document& entry = find(document);
    // Example: a document loaded in generation 1 and used after a recycle to generation 2 is
    // loaded again from its path, and its new id stored.
    if (entry.generation != m_generation) {
        entry.id = load(entry.path);
        entry.generation = m_generation;
    }
    return entry.id;
}

void WorkerSupervisor::saveAsPdf(int document, const std::string& target, const std::string& options) {
    checkUsable();
    const std::string id = loadedId(document);
    const std::vector<std::string> answer = call({"saveAsPdf", id, target, options});
    if (answer[0] != "ok")
        throw OfficeError(kApplicationError, "Could not write the PDF " + target, answer[1]);
}

void WorkerSupervisor::close(int document) {
    checkUsable();
    // The entry is copied, then erased before the call, so the number is gone even if the worker's
    // close fails; a document from an earlier worker has nothing to close.
    const Document entry = find(document);
    m_documents.erase(document);
    if (entry.generation != m_generation)
        return;
    const std::vector<std::string> answer = call({"close", entry.id});
    if (answer[0] != "ok")
        throw OfficeError(kApplicationError, "Could not close " + entry.path, answer[1]);
}

void WorkerSupervisor::ping() {
    call({"ping"});
}

void WorkerSupervisor::quit() {
    checkUsable();
    stopWorker();
    // Quitting is permanent: later calls fail through checkUsable() with this reason.
    m_lost = true;
    m_failure = "the application has quit";
}

void WorkerSupervisor::stopWorker() {
    if (!m_process)
        return;
    // A worker still starting has nothing worth a clean end; one that is ready gets a
    // short chance to leave by itself before its group is killed.
    if (m_ready && m_process->channel().send({"quit"})) {
        protocol::Message answer;
        m_process->channel().receive(answer, Clock::now() + std::min(m_settings.callTimeout, kQuitBound));
        m_process->waitForExit(kExitBound);
    }
    m_process.reset();
    m_ready = false;
}

pid_t WorkerSupervisor::workerPid() const {
    return m_process ? m_process->pid() : -1;
}

} // namespace qelm::office
