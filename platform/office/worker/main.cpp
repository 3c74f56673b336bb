// qelmofficeworker: hosts one office (LibreOffice, or the stand-in with --fake)
// for a supervisor that talks to it over the two pipes it names.
#include "fakebackend.h"
#include "workerserver.h"

#include <cli/options.h>
#include <cli/program.h>

#ifdef QELM_OFFICE_HAVE_LOK
#include "lokbackend.h"
#endif

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace qelm::office;

// Settings read by parse. in and out stay -1 until parse, which requires both. install keeps its
// default path unless --install is given.
struct Options {
    int in = -1;
    int out = -1;
    std::string profile;
    std::string temp;
    std::string install = "/usr/lib/libreoffice/program";
    bool fake = false;
    worker::FakeOptions fakeOptions;
    // Counts of -1 mean no fault; only the fault-enabled build can change them.
    worker::FaultPlan faults;
};

#ifdef QELM_OFFICE_WORKER_FAULTS
// The fault-enabled usage also lists --die-after, --hang-after and QELM_OFFICE_FAULT. Each usage
// text should name the same options as the matching table in parse.
constexpr const char* kUsage =
    "Uso: qelmofficeworker --in FD --out FD [--profile URL] [--temp PASTA] [--install PASTA]\n"
    "                      [--fake [--fail-load TEXTO] [--delay MS] [--log ARQUIVO]] [--die-after N] [--hang-after N]\n"
    "Abre um escritório (o LibreOffice, ou o substituto com --fake) para o supervisor que fala com ele\n"
    "pelos dois descritores FD. Uma falha também pode vir de QELM_OFFICE_FAULT=die-after:N ou hang-after:N.\n"
    "\n"
    "  qelmofficeworker --help    mostra esta ajuda\n"
    "  qelmofficeworker --version mostra a versão\n";
#else
constexpr const char* kUsage =
    "Uso: qelmofficeworker --in FD --out FD [--profile URL] [--temp PASTA] [--install PASTA]\n"
    "                      [--fake [--fail-load TEXTO] [--delay MS] [--log ARQUIVO]]\n"
    "Abre um escritório (o LibreOffice, ou o substituto com --fake) para o supervisor que fala com ele\n"
    "pelos dois descritores FD.\n"
    "\n"
    "  qelmofficeworker --help    mostra esta ajuda\n"
    "  qelmofficeworker --version mostra a versão\n";
#endif

#ifndef QELM_OFFICE_HAVE_LOK
// Built where the LibreOfficeKit headers were missing: only --fake works.
class UnavailableBackend final : public worker::Backend {
public:
    explicit UnavailableBackend(std::string installPath) : m_installPath(std::move(installPath)) {}
    std::string name() const override { return "none"; }
    // Fails the way a real backend's start does: main reports the text as an error message to the
    // supervisor and exits with 1.
    std::string start() override {
        return "LibreOffice could not be started from " + m_installPath +
               ": this worker was built without LibreOfficeKit";
    }
    // These are never reached, because main exits after a failed start before any request is
    // served.
    std::string load(const std::string&, std::string&) override { return {}; }
    bool saveAsPdf(const std::string&, const std::string&, const std::string&, std::string&) override { return false; }
    bool close(const std::string&, std::string&) override { return false; }
    void shutdown() override {}

private:
    std::string m_installPath;
};
#endif

#ifdef QELM_OFFICE_WORKER_FAULTS
// Faults on purpose exist only in the tests' build of the worker.
void readFault(Options& options, const std::string& text) {
    // Only the kind that was parsed is copied, so setting one fault keeps the other. A later
    // reading of the same kind wins, which lets the command-line options override
    // QELM_OFFICE_FAULT.
    const std::optional<worker::FaultPlan> plan = worker::FaultPlan::parse(text);
    if (!plan)
        throw qelm::cli::UsageError("falha desconhecida: \"" + text + "\"");
    if (plan->dieAfter >= 0)
        options.faults.dieAfter = plan->dieAfter;
    if (plan->hangAfter >= 0)
        options.faults.hangAfter = plan->hangAfter;
}
#endif

int number(std::string_view option, const std::string& text) {
    // The range 0 to INT_MAX keeps the cast to int from losing any value.
    return static_cast<int>(qelm::cli::wholeNumber(option, text, 0, std::numeric_limits<int>::max()));
}

Options parse(const std::vector<std::string>& args) {
#ifdef QELM_OFFICE_WORKER_FAULTS
    // Every option takes a value except --fake, the one entry marked false.
    const qelm::cli::ParsedOptions given = qelm::cli::parseOptions(args, 0,
                                                                   {{"--in"},
                                                                    {"--out"},
                                                                    {"--profile"},
                                                                    {"--temp"},
                                                                    {"--install"},
                                                                    {"--fake", false},
                                                                    {"--fail-load"},
                                                                    {"--delay"},
                                                                    {"--log"},
                                                                    {"--die-after"},
                                                                    {"--hang-after"}});
#else
    const qelm::cli::ParsedOptions given = qelm::cli::parseOptions(args, 0,
                                                                   {{"--in"},
                                                                    {"--out"},
                                                                    {"--profile"},
                                                                    {"--temp"},
                                                                    {"--install"},
                                                                    {"--fake", false},
                                                                    {"--fail-load"},
                                                                    {"--delay"},
                                                                    {"--log"}});
#endif
    // No operands are accepted: the worker is driven only by its options and the two pipes.
    if (!given.operands().empty())
        throw qelm::cli::UsageError("argumento inesperado: " + given.operands().front());
    Options options;
#ifdef QELM_OFFICE_WORKER_FAULTS
    // An empty variable counts as unset. It is read before the command-line fault options so that
    // they take precedence.
    if (const char* fault = std::getenv("QELM_OFFICE_FAULT"); fault && *fault)
        readFault(options, fault);
#endif
    options.in = number("--in", given.required("--in", "FD"));
    options.out = number("--out", given.required("--out", "FD"));
    options.profile = given.value("--profile").value_or("");
    options.temp = given.value("--temp").value_or("");
    options.install = given.value("--install").value_or(options.install);
    options.fake = given.has("--fake");
    // Fake options are read even without --fake; they then do nothing, because only FakeBackend is
    // given them.
    options.fakeOptions.failLoad = given.value("--fail-load").value_or(options.fakeOptions.failLoad);
    if (std::optional<std::string> delay = given.value("--delay"))
        options.fakeOptions.delayMilliseconds = number("--delay", *delay);
    options.fakeOptions.log = given.value("--log").value_or(options.fakeOptions.log);
#ifdef QELM_OFFICE_WORKER_FAULTS
    if (std::optional<std::string> count = given.value("--die-after"))
        readFault(options, "die-after:" + *count);
    if (std::optional<std::string> count = given.value("--hang-after"))
        readFault(options, "hang-after:" + *count);
#endif
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const qelm::cli::Program program("qelmofficeworker", kUsage);
    // --help and --version are answered before any parsing.
    if (const std::optional<int> answered = program.answerStandardOption(argc, argv))
        return *answered;
    Options options;
    try {
        options = parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const qelm::cli::UsageError& error) {
        // A usage error ends with code 2 before any pipe is used or any office is started.
        return program.usageError(2, error.what());
    }
    // A worker must not outlive its supervisor, even when hung.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // With SIGPIPE ignored, writing to a pipe the supervisor has closed makes send fail instead of
    // killing the worker, and the worker then leaves with 0.
    std::signal(SIGPIPE, SIG_IGN);
    // Set before the backend is built, so the office started afterwards inherits it.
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
    // A failed start is written to standard error and also sent as an error message. _exit then
    // leaves without running exit handlers, like the normal end of main.
    if (const std::string error = backend->start(); !error.empty()) {
        program.say(error);
        channel.send({"error", error});
        ::_exit(1);
    }
    // The ready message carries the backend's name. If the supervisor is already gone, the worker
    // leaves with 0 without serving.
    if (!channel.send({"ready", backend->name()}))
        ::_exit(0);
    // The fault plan does nothing unless the fault-enabled build filled it, because its counts
    // default to -1.
    const int code = worker::WorkerServer(channel, *backend, options.faults).run();
    // LibreOffice's exit handlers can crash once it is destroyed; there is nothing left to flush.
    std::fflush(stderr);
    ::_exit(code);
}
