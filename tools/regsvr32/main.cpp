// regsvr32 [/s] [/u] LIBRARY: registers a self-registering component
// library (or, with /u, removes its registration) by loading it and calling
// its DllRegisterServer or DllUnregisterServer.
//
// Exit codes: 0 done, 1 bad arguments, 3 the library did not load, 4 it is not
// self-registering or lacks the entry point, 5 the entry point failed.

#include <cli/errorlines.h>
#include <cli/program.h>
#include <com/comerror.h>
#include <com/libraryfile.h>
#include <com/server.h>
#include <desktop/messagebox.h>
#include <registry/registry.h>
#include <text/lettercase.h>

#include <dlfcn.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using qelm::desktop::Icon;

constexpr const char* kTitle = "RegSvr32";
// Short usage added after an argument error; the longer kHelp goes to Program, which answers the
// standard options.
constexpr const char* kUsage = "Usage: regsvr32 [/s] [/u] LIBRARY\n"
                               "/s  silent: no message boxes (failures still go to standard error)\n"
                               "/u  unregister the library";
constexpr const char* kHelp = "Usage: regsvr32 [/s] [/u] LIBRARY...\n"
                              "       regsvr32 --help | --version\n"
                              "Registers each self-registering component library in the registry (its\n"
                              "DllRegisterServer), or with /u removes its registration (DllUnregisterServer).\n"
                              "/s  silent: no message boxes (failures still go to standard error)\n"
                              "/u  unregister the library\n"
                              "Exit status: 0 done, 1 bad arguments, 3 the library did not load, 4 it is not\n"
                              "self-registering, 5 its entry point failed.\n";

// When error is not empty it is the whole message to show, and parsing stopped there, so the other
// fields may be incomplete.
struct Options {
    bool silent = false;
    bool unregister = false;
    std::vector<std::string> libraries;
    std::string error;
};

Options parseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // A two-character argument starting with / or - is a flag, matched without regard to case,
        // so /S and -u both work.
        if (argument.size() == 2 && (argument[0] == '/' || argument[0] == '-')) {
            const char flag = qelm::text::asciiLowerCase(argument[1]);
            if (flag == 's') {
                options.silent = true;
                continue;
            }
            if (flag == 'u') {
                options.unregister = true;
                continue;
            }
        }
        // "/x" is a flag; a longer "/..." is an absolute path.
        if ((argument.size() == 2 && argument[0] == '/') || (argument.size() > 1 && argument[0] == '-')) {
            options.error = "Unrecognized flag: " + argument + "\n" + kUsage;
            return options;
        }
        options.libraries.push_back(argument);
    }
    if (options.libraries.empty() && options.error.empty())
        options.error = std::string("No library name given.\n") + kUsage;
    return options;
}

// Sends messages to message boxes, or with /s to standard error; success messages are dropped when
// silent.
class Reporter final {
public:
    explicit Reporter(bool silent) : m_silent(silent) {}

    void success(const std::string& text) const {
        if (!m_silent)
            qelm::desktop::messageBox(text, qelm::desktop::Buttons::Ok, Icon::Information, kTitle);
    }

    // Silent runs still tell scripts why, in one line.
    void failure(const std::string& text) const {
        if (!m_silent) {
            qelm::desktop::messageBox(text, qelm::desktop::Buttons::Ok, Icon::Critical, kTitle);
            return;
        }
        // Newlines become spaces so one failure is one line on standard error.
        std::string line = text;
        for (char& c : line)
            if (c == '\n')
                c = ' ';
        qelm::cli::writeLines(2, "regsvr32", line);
    }

private:
    bool m_silent;
};

// Why the registry cannot be used, when that is why an entry point failed;
// empty when the registry opens.
std::string registryProblem() {
    namespace reg = qelm::registry;
    // The classes root is opened only as a probe: every result other than ERROR_BADDB gives empty
    // text. The text starts with a newline so it can be appended to the failure message.
    reg::HKEY root = 0;
    if (reg::RegOpenKeyA(reg::HKEY_CLASSES_ROOT, nullptr, &root) != reg::ERROR_BADDB)
        return {};
    return "\n" + reg::registryFailure() + ".";
}

// Returns 3 when the file check or dlopen fails, 4 when the marker or entry point is missing, 5
// when the entry point's HRESULT fails, and 0 on success. After a successful dlopen the handle is
// closed on every path.
int registerLibrary(const std::string& library, bool unregister, const Reporter& reporter) {
    const char* entryName = unregister ? qelm::com::kDllUnregisterServer : qelm::com::kDllRegisterServer;
    std::error_code ignored;
    // The error code is discarded; on failure the non-throwing absolute returns an empty path,
    // which goes on to the file check.
    const std::string path = std::filesystem::absolute(library, ignored).lexically_normal().string();

    // A file problem is reported with exit 3 before dlopen is tried.
    if (const std::string problem = qelm::com::libraryFileProblem(path); !problem.empty()) {
        reporter.failure("The library \"" + library + "\" could not be loaded: the file " + problem);
        return 3;
    }
    // RTLD_NOW resolves every symbol at load, so unresolved references fail here with exit 3
    // rather than inside the entry point; RTLD_LOCAL keeps the library's symbols from resolving
    // later loads.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        reporter.failure("The library \"" + library +
                         "\" could not be loaded: " + (reason ? reason : "unknown reason"));
        return 3;
    }
    int exitCode = 0;
    // The entry is looked up first but the marker is tested first, so a library without the marker
    // is refused even when it has the entry.
    auto entry = reinterpret_cast<qelm::com::DllRegisterServerFunction>(dlsym(handle, entryName));
    if (!dlsym(handle, qelm::com::kSelfRegisterMarker)) {
        reporter.failure(library + " was loaded, but it is not a self-registering library (it carries no " +
                         qelm::com::kSelfRegisterMarker + " marker).\nThis file can not be registered.");
        exitCode = 4;
    } else if (!entry) {
        reporter.failure(library + " was loaded, but the " + entryName +
                         " entry point was not found.\nThis file can not be registered.");
        exitCode = 4;
    } else if (qelm::com::HRESULT result = entry(); qelm::com::failed(result)) {
        reporter.failure(std::string(entryName) + " in " + library +
                         " failed.\nReturn code was: " + qelm::com::hresultHex(result) + " (" +
                         qelm::com::comErrorText(result) + ")" + registryProblem());
        exitCode = 5;
    } else {
        reporter.success(std::string(entryName) + " in " + library + " succeeded.");
    }
    dlclose(handle);
    return exitCode;
}

} // namespace

// Libraries are handled in the order given, and the first nonzero exit code ends the run without
// touching the rest.
int main(int argc, char** argv) {
    if (const std::optional<int> answered = qelm::cli::Program("regsvr32", kHelp).answerStandardOption(argc, argv))
        return *answered;
    Options options = parseArguments(argc, argv);
    Reporter reporter(options.silent);
    if (!options.error.empty()) {
        reporter.failure(options.error);
        return 1;
    }
    for (const std::string& library : options.libraries)
        if (int exitCode = registerLibrary(library, options.unregister, reporter); exitCode != 0)
            return exitCode;
    return 0;
}
