#pragma once

#include <office/workersettings.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qelm::office {

class WorkerProcess;

// Starts one office worker and carries every call to it with a time bound.
// A worker that died, or hung past the bound (its process group is killed),
// makes that call and every later call of this object fail with error 462;
// a new supervisor starts a new worker. After settings.recycleAfter documents
// the worker is replaced between documents; documents still open are opened
// again in the new worker when next used.
class WorkerSupervisor final {
public:
    // Starts the worker without waiting for it to be ready; the first call waits.
    // Error 429 when the program cannot be started.
    explicit WorkerSupervisor(WorkerSettings settings = {});
    ~WorkerSupervisor();
    WorkerSupervisor(const WorkerSupervisor&) = delete;
    WorkerSupervisor& operator=(const WorkerSupervisor&) = delete;

    // Opens the document at path; returns its number for the calls below.
    int open(const std::string& path);
    // Writes the document as PDF to target (options: the PDF export's JSON filter options, or empty).
    // Succeeds only when the worker found the PDF complete.
    void saveAsPdf(int document, const std::string& target, const std::string& options = {});
    void close(int document);
    void ping();
    // Waits until the worker has greeted (at most settings.startTimeout):
    // error 429 when the first worker cannot start, with its reason (for
    // LibreOffice, what LibreOffice said); 462 for a later one.
    void waitUntilReady();
    // Ends the worker; every later call fails with error 462.
    void quit();

    bool lost() const { return m_lost; }
    // Why the worker was lost or could not start, for reports (empty when it was not).
    const std::string& failure() const { return m_failure; }
    pid_t workerPid() const;
    // How many workers this object has started (recycling starts new ones).
    int workersStarted() const { return m_workersStarted; }
    const std::string& path(int document) const;

private:
    struct Document {
        std::string path;
        std::uint64_t generation = 0; // the worker it is open in
        std::string id;               // its number in that worker
    };

    void startWorker();
    std::vector<std::string> call(const std::vector<std::string>& request);
    // withLog: add the worker's last output to the reason.
    [[noreturn]] void lose(const std::string& why, int number, bool withLog = true);
    void checkUsable() const;
    const std::string& loadedId(int document);
    std::string load(const std::string& path);
    void stopWorker();
    Document& find(int document);

    WorkerSettings m_settings;
    std::unique_ptr<WorkerProcess> m_process;
    bool m_ready = false;
    bool m_lost = false;
    std::string m_failure;
    std::uint64_t m_generation = 0;
    int m_loadsInWorker = 0;
    int m_workersStarted = 0;
    int m_nextDocument = 1;
    std::map<int, Document> m_documents;
};

} // namespace qelm::office
