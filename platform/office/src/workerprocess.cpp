/*
 * Runs the office worker as a child process. start() makes a private folder and two close-on-exec
 * pipes, then spawns the worker in its own process group with reset signals and redirected output,
 * passing it its pipe ends by number. The parent keeps the request write end and the answer read
 * end. The destructor closes those, kills the whole group, reaps the leader and removes the
 * folder; waitForExit only peeks at the leader so that endGroup() can still target the group.
 */
#include "workerprocess.h"

#include "fileurl.h"

#include <shell/folders.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qelm::office {

namespace {

// Returns an empty path with error set when mkdtemp fails; failing to make the tmp subfolder is
// ignored here.
std::filesystem::path makePrivateFolder(std::string& error) {
    std::string pattern = (shell::temporaryFolder() / "qelm-office-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = "cannot create a folder for the office worker: " + std::string(std::strerror(errno));
        return {};
    }
    std::error_code ignored;
    std::filesystem::create_directory(std::filesystem::path(pattern) / "tmp", ignored);
    return pattern;
}

// The caller's environment with TMPDIR pointing into the worker's own folder.
std::vector<std::string> workerEnvironment(const std::filesystem::path& temp) {
    std::vector<std::string> result;
    // Every existing TMPDIR entry is dropped so the child sees exactly one, the one appended
    // below.
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, "TMPDIR=", 7) != 0)
            result.emplace_back(*entry);
    result.push_back("TMPDIR=" + temp.string());
    return result;
}

// Builds the null-terminated char* array posix_spawn expects; the pointers point into texts, which
// must outlive the spawn and not be resized meanwhile.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

struct SpawnPlan {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    SpawnPlan() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnPlan() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

// Closes whichever ends were opened; -1 marks an end never made.
void closeBoth(int pipe[2]) {
    for (int i = 0; i < 2; ++i)
        if (pipe[i] >= 0)
            ::close(pipe[i]);
}

} // namespace

std::unique_ptr<WorkerProcess> WorkerProcess::start(const std::string& program, std::vector<std::string> arguments,
                                                    std::string& error) {
    const std::filesystem::path folder = makePrivateFolder(error);
    if (folder.empty())
        return nullptr;
    int requests[2] = {-1, -1};
    int answers[2] = {-1, -1};
    // Only requests is closed on failure: answers either was never attempted or its pipe2 is the
    // one that failed.
    if (::pipe2(requests, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) {
        error = "cannot create the pipes to the office worker: " + std::string(std::strerror(errno));
        closeBoth(requests);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return nullptr;
    }

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The worker learns its pipe ends as decimal descriptor numbers; these stay open in it only
    // because of the dup2 actions below.
    argv.insert(argv.end(), {"--in", std::to_string(requests[0]), "--out", std::to_string(answers[1]), "--profile",
                             fileUrl(folder / "profile"), "--temp", (folder / "tmp").string()});
    // TMPDIR names the same folder as --temp, so temporary files land in the folder removed with
    // the worker.
    std::vector<std::string> env = workerEnvironment(folder / "tmp");
    const std::string log = (folder / "worker.log").string();

    SpawnPlan plan;
    // Duplicating a descriptor onto itself clears close-on-exec for the child only.
    posix_spawn_file_actions_adddup2(&plan.actions, requests[0], requests[0]);
    posix_spawn_file_actions_adddup2(&plan.actions, answers[1], answers[1]);
    posix_spawn_file_actions_addopen(&plan.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // LibreOffice talks on standard output; it must never reach the caller's output.
    if (const char* debug = std::getenv("QELM_OFFICE_DEBUG"); debug && *debug) {
        // In debug mode the child's standard output goes to the caller's standard error and no log
        // file is written, so logTail() is then empty.
        posix_spawn_file_actions_adddup2(&plan.actions, STDERR_FILENO, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&plan.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&plan.actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    // Its own process group, so that a hung worker is ended together with anything it started.
    posix_spawnattr_setpgroup(&plan.attributes, 0);
    // SIGPIPE and SIGCHLD get their default actions and the mask is cleared in the child, whatever
    // the caller has ignored or blocked.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&plan.attributes, &defaults);
    posix_spawnattr_setsigmask(&plan.attributes, &none);
    posix_spawnattr_setflags(&plan.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    std::vector<char*> args = pointers(argv);
    std::vector<char*> envp = pointers(env);
    const int spawned = ::posix_spawn(&pid, program.c_str(), &plan.actions, &plan.attributes, args.data(), envp.data());
    ::close(requests[0]);
    ::close(answers[1]);
    // The child's ends are already closed either way; were the parent to hold them, it would never
    // see the worker's side close.
    if (spawned != 0) {
        error = "cannot start the office worker " + program + ": " + std::strerror(spawned);
        ::close(requests[1]);
        ::close(answers[0]);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return nullptr;
    }
    return std::unique_ptr<WorkerProcess>(new WorkerProcess(pid, requests[1], answers[0], folder));
}

WorkerProcess::WorkerProcess(pid_t pid, int toWorker, int fromWorker, std::filesystem::path folder)
    : m_pid(pid), m_toWorker(toWorker), m_fromWorker(fromWorker), m_folder(std::move(folder)),
      m_channel(fromWorker, toWorker) {}

// Closing the pipes first lets a worker still reading see end of input before the group is killed.
WorkerProcess::~WorkerProcess() {
    ::close(m_toWorker);
    ::close(m_fromWorker);
    endGroup();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

// Polls every 10 ms until the deadline; a zero timeout checks once. It also returns true on
// ECHILD, when there is no such child, leaving m_exit empty.
bool WorkerProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        siginfo_t info{};
        // WNOWAIT leaves the leader unreaped, so its process group id cannot be reused before endGroup().
        if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            return errno == ECHILD;
        if (info.si_pid == m_pid) {
            // Example: a worker killed by SIGKILL reports si_code CLD_KILLED and si_status 9,
            // giving "signal 9"; any code other than CLD_EXITED is described as a signal.
            m_exit = info.si_code == CLD_EXITED ? "exit code " + std::to_string(info.si_status)
                                                : "signal " + std::to_string(info.si_status);
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Kills the leader's whole group (negative pid), then reaps the leader, retrying waitpid on EINTR;
// it does this at most once.
void WorkerProcess::endGroup() {
    if (m_reaped)
        return;
    ::kill(-m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_reaped = true;
}

std::string WorkerProcess::exitDescription() {
    if (m_exit.empty())
        waitForExit(std::chrono::milliseconds(0));
    return m_exit;
}

std::string WorkerProcess::logTail() const {
    std::ifstream in(m_folder / "worker.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    // Keeps the last 2000 bytes, e.g. a 5000-byte log yields its bytes from 3000 on; a missing log
    // gives an empty string.
    constexpr std::size_t kKeep = 2000;
    return all.size() > kKeep ? all.substr(all.size() - kKeep) : all;
}

} // namespace qelm::office
