// qelmserve: the catalogue of a CD folder for any browser on the network.

#include <server/catalogserver.h>
#include <server/serveroptions.h>
#include <version/standardoptions.h>

#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

constexpr const char* kHelp =
    "Uso: qelmserve [--listen ENDEREÇO:PORTA] [--threads N] [--per-ip N] [--log ARQUIVO] PASTA_DO_CD\n"
    "Serve o catálogo da PASTA_DO_CD, só para leitura, a qualquer navegador: a árvore, as páginas do\n"
    "catálogo e a busca no texto dos documentos. Imprime \"qelmserve: listening on http://...\" quando\n"
    "está pronto; SIGTERM ou SIGINT (Ctrl+C) param o servidor depois dos pedidos em andamento.\n"
    "  --listen ENDEREÇO:PORTA  onde atender (por omissão 127.0.0.1:8080, só esta máquina;\n"
    "                           0.0.0.0:8080 abre para a rede; [::1]:8080 em IPv6; porta 0: uma livre)\n"
    "  --threads N              linhas de execução que atendem os pedidos, e outras tantas que geram\n"
    "                           as páginas (por omissão uma por processador, no mínimo 2)\n"
    "  --per-ip N               conexões ao mesmo tempo de um mesmo endereço (por omissão 8)\n"
    "  --log ARQUIVO            registro de acessos no formato comum ('-' para a saída de erros;\n"
    "                           por omissão nenhum)\n"
    "\n"
    "  qelmserve --help    mostra esta ajuda\n"
    "  qelmserve --version mostra a versão\n";

int fail(const std::string& text, int code) {
    std::fprintf(stderr, "qelmserve: %s\n", text.c_str());
    return code;
}

} // namespace

int main(int argc, char** argv) {
    using namespace qelm::server;
    if (const std::optional<int> answered = qelm::version::answerStandardOption(argc, argv, "qelmserve", kHelp))
        return *answered;
    std::vector<std::string> args(argv + 1, argv + argc);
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
    // Pages of a few hundred kilobytes and more get memory of their own from the system, given back
    // as soon as they are sent; otherwise a burst of large pages would stay with the process.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);

    try {
        CatalogServer server(options);
        server.start();
        std::printf("qelmserve: listening on http://%s/\n", options.hostPort(server.port()).c_str());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (!server.stop()) {
            // A page thread still busy (a long search) is not waited for: the stop is bounded.
            std::fflush(stdout);
            std::_Exit(0);
        }
        return 0;
    } catch (const std::exception& error) {
        return fail(error.what(), 1);
    }
}
