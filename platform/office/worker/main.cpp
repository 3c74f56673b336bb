// qelmofficeworker: hosts one office (LibreOffice, or the stand-in with --fake)
// for a supervisor that talks to it over the two pipes it names.
#include "fakebackend.h"
#include "workerserver.h"

#include <version/standardoptions.h>

#ifdef QELM_OFFICE_HAVE_LOK
#include "lokbackend.h"
#endif

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

using namespace qelm::office;

struct Options {
    int in = -1;
    int out = -1;
    std::string profile;
    std::string temp;
    std::string install = "/usr/lib/libreoffice/program";
    bool fake = false;
    worker::FakeOptions fakeOptions;
    worker::FaultPlan faults;
};

#ifdef QELM_OFFICE_WORKER_FAULTS
constexpr const char* kUsage =
    "usage: qelmofficeworker --in FD --out FD [--profile URL] [--temp DIR] [--install DIR]\n"
    "                        [--fake [--fail-load TEXT] [--delay MS] [--log FILE]] [--die-after N] [--hang-after N]\n"
    "       qelmofficeworker --help | --version\n"
    "A fault can also come from QELM_OFFICE_FAULT=die-after:N or hang-after:N.\n";
#else
constexpr const char* kUsage = "usage: qelmofficeworker --in FD --out FD [--profile URL] [--temp DIR] [--install DIR]\n"
                               "                        [--fake [--fail-load TEXT] [--delay MS] [--log FILE]]\n"
                               "       qelmofficeworker --help | --version\n";
#endif

#ifndef QELM_OFFICE_HAVE_LOK
// Built where the LibreOfficeKit headers were missing: only --fake works.
class UnavailableBackend final : public worker::Backend {
public:
    explicit UnavailableBackend(std::string installPath) : m_installPath(std::move(installPath)) {}
    std::string name() const override { return "none"; }
    std::string start() override {
        return "LibreOffice could not be started from " + m_installPath +
               ": this worker was built without LibreOfficeKit";
    }
    std::string load(const std::string&, std::string&) override { return {}; }
    bool saveAsPdf(const std::string&, const std::string&, const std::string&, std::string&) override { return false; }
    bool close(const std::string&, std::string&) override { return false; }
    void shutdown() override {}

private:
    std::string m_installPath;
};
#endif

[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr, "qelmofficeworker: %s\n%s", problem.c_str(), kUsage);
    std::exit(2);
}

int number(const std::string& option, const char* text) {
    int value = -1;
    const char* end = text + std::char_traits<char>::length(text);
    const auto [last, error] = std::from_chars(text, end, value);
    if (error != std::errc() || last != end || text == end || value < 0)
        usage(option + " needs a number, not \"" + text + "\"");
    return value;
}

#ifdef QELM_OFFICE_WORKER_FAULTS
// Faults on purpose exist only in the tests' build of the worker.
void readFault(Options& options, const std::string& text) {
    const std::optional<worker::FaultPlan> plan = worker::FaultPlan::parse(text);
    if (!plan)
        usage("unknown fault \"" + text + "\"");
    if (plan->dieAfter >= 0)
        options.faults.dieAfter = plan->dieAfter;
    if (plan->hangAfter >= 0)
        options.faults.hangAfter = plan->hangAfter;
}

// Whether the option was a fault switch, read into the options.
bool readFaultOption(Options& options, const std::string& option, const char* value) {
    if (option != "--die-after" && option != "--hang-after")
        return false;
    readFault(options, option.substr(2) + ":" + value);
    return true;
}

void readFaultEnvironment(Options& options) {
    if (const char* fault = std::getenv("QELM_OFFICE_FAULT"); fault && *fault)
        readFault(options, fault);
}
#else
bool readFaultOption(Options&, const std::string&, const char*) {
    return false;
}

void readFaultEnvironment(Options&) {}
#endif

Options parse(int argc, char** argv) {
    Options options;
    readFaultEnvironment(options);
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--fake") {
            options.fake = true;
            continue;
        }
        if (i + 1 >= argc)
            usage("unknown option or missing value: " + option);
        const char* value = argv[++i];
        if (option == "--in")
            options.in = number(option, value);
        else if (option == "--out")
            options.out = number(option, value);
        else if (option == "--profile")
            options.profile = value;
        else if (option == "--temp")
            options.temp = value;
        else if (option == "--install")
            options.install = value;
        else if (option == "--fail-load")
            options.fakeOptions.failLoad = value;
        else if (option == "--delay")
            options.fakeOptions.delayMilliseconds = number(option, value);
        else if (option == "--log")
            options.fakeOptions.log = value;
        else if (!readFaultOption(options, option, value))
            usage("unknown option " + option);
    }
    if (options.in < 0 || options.out < 0)
        usage("--in and --out are required");
    return options;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> answered = qelm::version::answerStandardOption(argc, argv, "qelmofficeworker", kUsage))
        return *answered;
    const Options options = parse(argc, argv);
    // A worker must not outlive its supervisor, even when hung.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGPIPE, SIG_IGN);
    if (!options.temp.empty())
        ::setenv("TMPDIR", options.temp.c_str(), 1);

    std::unique_ptr<worker::Backend> backend;
    if (options.fake)
        backend = std::make_unique<worker::FakeBackend>(options.fakeOptions);
#ifdef QELM_OFFICE_HAVE_LOK
    else
        backend = std::make_unique<worker::LokBackend>(options.install, options.profile);
#else
    else
        backend = std::make_unique<UnavailableBackend>(options.install);
#endif

    protocol::Channel channel(options.in, options.out);
    if (const std::string error = backend->start(); !error.empty()) {
        std::fprintf(stderr, "qelmofficeworker: %s\n", error.c_str());
        channel.send({"error", error});
        ::_exit(1);
    }
    if (!channel.send({"ready", backend->name()}))
        ::_exit(0);
    const int code = worker::WorkerServer(channel, *backend, options.faults).run();
    // LibreOffice's exit handlers can crash once it is destroyed; there is nothing left to flush.
    std::fflush(stderr);
    ::_exit(code);
}
