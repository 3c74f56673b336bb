#pragma once

#include "protocol.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qelm::office {

// One running worker: its process (leader of its own process group), the pipe
// pair to it, and its private folder holding the LibreOffice profile, its
// temporary files and its log. Ending it kills the whole group and removes the folder.
class WorkerProcess final {
public:
    // Starts program with arguments, followed by --in/--out (the pipe ends),
    // --profile (a file: URL) and --temp. Nullptr with error set when it cannot start.
    static std::unique_ptr<WorkerProcess> start(const std::string& program, std::vector<std::string> arguments,
                                                std::string& error);
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    protocol::Channel& channel() { return m_channel; }
    pid_t pid() const { return m_pid; }
    // Waits up to timeout for the worker to end by itself; true when it has.
    bool waitForExit(std::chrono::milliseconds timeout);
    // How the worker ended ("exit code 1", "signal 9"), or empty while it runs.
    std::string exitDescription();
    // The last lines the worker wrote to its log (its standard error).
    std::string logTail() const;

private:
    WorkerProcess(pid_t pid, int toWorker, int fromWorker, std::filesystem::path folder);
    void endGroup();

    pid_t m_pid = -1;
    int m_toWorker = -1;
    int m_fromWorker = -1;
    std::filesystem::path m_folder;
    protocol::Channel m_channel;
    bool m_reaped = false;
    std::string m_exit;
};

} // namespace qelm::office
