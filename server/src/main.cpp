// qelmserve: the catalogue of a CD folder for any browser on the network.

#include <server/catalogserver.h>
#include <server/serveroptions.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

int fail(const std::string& text, int code) {
    std::fprintf(stderr, "qelmserve: %s\n", text.c_str());
    return code;
}

} // namespace

int main(int argc, char** argv) {
    using namespace qelm::server;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    ServerOptions options;
    try {
        options = parseOptions(args);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "qelmserve: %s\n%s", error.what(), kUsage);
        return 2;
    }

    // The signals that stop the server are taken by this thread alone, with
    // sigwait: every thread started from here on inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        CatalogServer server(options);
        server.start();
        std::printf("qelmserve: listening on http://%s/\n", options.hostPort(server.port()).c_str());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
        return 0;
    } catch (const std::exception& error) {
        return fail(error.what(), 1);
    }
}
