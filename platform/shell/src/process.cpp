#include <shell/process.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qelm::shell {

namespace {

bool namesVariable(const char* entry, const char* name) {
    const size_t length = std::strlen(name);
    return std::strncmp(entry, name, length) == 0 && entry[length] == '=';
}

// The caller's environment, with the hidden marker set or removed.
std::vector<std::string> childEnvironment(WindowStyle style) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        if (!namesVariable(*entry, kHiddenVariable))
            entries.emplace_back(*entry);
    }
    if (style == WindowStyle::Hidden)
        entries.push_back(std::string(kHiddenVariable) + "=1");
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    result.reserve(texts.size() + 1);
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

class SpawnSettings final {
public:
    explicit SpawnSettings(WindowStyle style) {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
        // The child starts with no blocked signals and default handlers, whatever
        // the caller's threads block or ignore.
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&m_attributes, &signals);
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&m_attributes, &signals);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (style == WindowStyle::Hidden)
            posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    ~SpawnSettings() {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &m_actions; }
    const posix_spawnattr_t* attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions{};
    posix_spawnattr_t m_attributes{};
};

int waitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Waits for this one child only, so callers that wait for their own children
// are not disturbed (unlike ignoring SIGCHLD).
void reapInBackground(pid_t pid) {
    try {
        std::thread([pid] { waitForExit(pid); }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child stays a zombie until this process ends.
    }
}

} // namespace

ProcessResult startProgram(const std::string& program, const std::vector<std::string>& arguments, WindowStyle style,
                           bool wait) {
    ProcessResult result;
    if (program.empty()) {
        result.error = "cannot start a program without a name";
        return result;
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = childEnvironment(style);
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envpPointers = pointers(envp);

    SpawnSettings settings(style);
    pid_t pid = -1;
    // glibc reports a failed exec (missing file, no execute permission, not a
    // program) as the result of posix_spawnp and reaps that child itself.
    const int failure = posix_spawnp(&pid, program.c_str(), settings.actions(), settings.attributes(),
                                     argvPointers.data(), envpPointers.data());
    if (failure != 0) {
        result.error = "cannot start " + program + ": " + std::strerror(failure);
        return result;
    }
    result.started = true;
    result.pid = pid;
    if (wait)
        result.exitCode = waitForExit(pid);
    else
        reapInBackground(pid);
    return result;
}

} // namespace qelm::shell
